// Faults that happen on the threads of tasks, and the time-limit alarm at
// its edges, seen from outside: a stack overflow in a test or a benchmark,
// the alarm's crash report with the stacks of all tasks, a time limit too
// long to reach, and a process stopped past its time limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/subprocess.h"

extern char** environ;

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The part of a crash report that begins with the line `header` (after a
// blank line) and ends before the next blank line; empty when it is not
// there.
std::string Section(const std::string& report, const std::string& header) {
  const std::size_t at = report.find("\n\n" + header + "\n");
  if (at == std::string::npos) return "";
  const std::size_t start = at + 2;
  const std::size_t end = report.find("\n\n", start);
  return report.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// A header line with at least one frame line after it.
bool HasFrames(const std::string& section) {
  const std::size_t header_end = section.find('\n');
  return header_end != std::string::npos && section.size() > header_end + 1 &&
         section.find("(no answer", header_end) == std::string::npos;
}

// ---------------------------------------------------------------------------
// Endless recursion on a task's thread: the fatal-signal handler runs on the
// task's own signal stack and writes the crash report.

struct OverflowCase {
  const char* label;
  std::vector<std::string> args;
  const char* running;
};

class StackOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(StackOverflow, IsReportedAsAFatalSignalWithStatusTwo) {
  const OverflowCase& c = GetParam();
  const ProcessResult r = RunProcess(TASK_FAULT_FIXTURE_PATH, c.args);
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.status, 2);
  const std::string head =
      std::string("fatal error: unexpected signal SIGSEGV: segmentation violation\n") +
      "running: " + c.running + "\n\nstack of the crashing task:\n";
  EXPECT_TRUE(StartsWith(r.err, head)) << r.err;
  EXPECT_TRUE(HasFrames(Section(r.err, "stack of the crashing task:"))) << r.err;
  EXPECT_EQ(r.out.find("PASS"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    OnTaskThreads, StackOverflow,
    ::testing::Values(OverflowCase{"test", {"-test.run=TestRecurse"}, "TestRecurse"},
                      OverflowCase{"benchmark",
                                   {"-test.run=^$", "-test.bench=Recurse", "-test.benchtime=1x"},
                                   "BenchmarkRecurse"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// ---------------------------------------------------------------------------
// The alarm's crash report: the alarm's own stack first, as for any panic,
// then each other task's, written by that task's thread.

TEST(AlarmReport, ShowsTheStacksOfTheMainTaskAndTheHangingTest) {
  const ProcessResult r =
      RunProcess(TASK_FAULT_FIXTURE_PATH, {"-test.timeout=200ms", "-test.run=TestHang$"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(StartsWith(r.err,
                         "panic: test timed out after 200ms\n\trunning tests:\n"
                         "\t\tTestHang (0s)\n\nstack of the crashing task:\n"))
      << r.err;
  const std::string main_task = Section(r.err, "stack of the main task:");
  const std::string test_task = Section(r.err, "stack of task TestHang:");
  EXPECT_TRUE(HasFrames(main_task)) << r.err;
  EXPECT_TRUE(HasFrames(test_task)) << r.err;
  // The hanging thread wrote its own stack: it is waiting in pause().
  EXPECT_NE(test_task.find("(pause+"), std::string::npos) << r.err;
  EXPECT_LT(r.err.find("stack of the main task:"), r.err.find("stack of task TestHang:")) << r.err;
}

// A test that blocks every signal cannot answer: the report names it after
// a bounded wait and still ends.
TEST(AlarmReport, ATaskThatCannotAnswerIsNamedAndPassedOver) {
  const ProcessResult r =
      RunProcess(TASK_FAULT_FIXTURE_PATH, {"-test.timeout=200ms", "-test.run=TestHangDeaf"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(StartsWith(r.err,
                         "panic: test timed out after 200ms\n\trunning tests:\n"
                         "\t\tTestHangDeaf (0s)\n\nstack of the crashing task:\n"))
      << r.err;
  EXPECT_TRUE(HasFrames(Section(r.err, "stack of the main task:"))) << r.err;
  const std::string deaf = "\n\nstack of task TestHangDeaf:\n(no answer within 1s)\n";
  ASSERT_GE(r.err.size(), deaf.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - deaf.size()), deaf) << r.err;
}

// The report names the running tests, then shows stacks: the two must
// agree whenever the alarm fires. At a limit of 1ns it fires as the first
// test starts; at 1ms and 20ms, around the lab's first test or inside its
// second; repeated runs meet each of those moments.
std::vector<std::string> NamedRunning(const std::string& report) {
  std::vector<std::string> names;
  const std::size_t block = report.find("\trunning tests:\n");
  if (block == std::string::npos || block > report.find("\n\n")) return names;
  for (std::size_t at = report.find('\n', block) + 1; StartsWith(report.substr(at, 2), "\t\t");
       at = report.find('\n', at) + 1) {
    const std::size_t end = report.find(" (", at);
    names.push_back(report.substr(at + 2, end - at - 2));
  }
  return names;
}

std::vector<std::string> TaskStacksShown(const std::string& report) {
  std::vector<std::string> names;
  const std::string header = "\n\nstack of task ";
  for (std::size_t at = report.find(header); at != std::string::npos;
       at = report.find(header, at + 1)) {
    const std::size_t start = at + header.size();
    names.push_back(report.substr(start, report.find(":\n", start) - start));
  }
  return names;
}

TEST(AlarmReport, NamesExactlyTheTestsWhoseStacksItShows) {
  for (const std::string limit : {"1ns", "1ms", "20ms"}) {
    for (int run = 0; run < (limit == "1ns" ? 20 : 5); ++run) {
      const ProcessResult r = RunProcess(KORVID_LAB_PATH, {"-test.timeout=" + limit});
      SCOPED_TRACE(r.err);
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(StartsWith(r.err, "panic: test timed out after " + limit + "\n"));
      EXPECT_EQ(NamedRunning(r.err), TaskStacksShown(r.err));
      EXPECT_TRUE(HasFrames(Section(r.err, "stack of the main task:")));
    }
  }
}

// ---------------------------------------------------------------------------
// A time limit that reaches past the end of the clock never fires: the run
// ends as without one.

class UnreachableTimeout : public ::testing::TestWithParam<const char*> {};

TEST_P(UnreachableTimeout, NeverFires) {
  const ProcessResult r = RunProcess(KORVID_LAB_PATH, {std::string("-test.timeout=") + GetParam()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "PASS\n");
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(NearTheLargestDuration, UnreachableTimeout,
                         ::testing::Values("2562047h47m", "2562047h47m16.854775807s",
                                           "9223372036854775807ns", "2000000h"),
                         testsupport::CaseNames([](const char* c) {
                           return testsupport::NamePiece(c);
                         }));

// ---------------------------------------------------------------------------
// The process stopped past its time limit right after the first start line:
// the limit counts from when the alarm was armed, so on resumption the alarm
// fires at once, not a whole time limit later.

struct StoppedChild {
  pid_t pid = 0;
  int out_fd = -1;
  int err_fd = -1;
};

// Starts the program pinned to one processor, where the alarm's thread is
// least likely to have run before the first start line, with both standard
// streams on pipes.
StoppedChild StartOnOneProcessor(const std::string& program, const std::vector<std::string>& args) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);

  // The child inherits the affinity of the thread that spawns it.
  cpu_set_t before;
  CPU_ZERO(&before);
  sched_getaffinity(0, sizeof before, &before);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  sched_setaffinity(0, sizeof one, &one);
  std::vector<char*> argv = testsupport::SpawnArgv(program, args);
  StoppedChild child;
  const int rc = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  sched_setaffinity(0, sizeof before, &before);
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  child.out_fd = out_pipe[0];
  child.err_fd = err_pipe[0];
  return child;
}

std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1) {
    line += c;
    if (c == '\n') break;
  }
  return line;
}

TEST(AlarmAfterStop, FiresAtOnceWhenTheDeadlinePassedWhileStopped) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kTimeout = std::chrono::milliseconds(200);
  // The alarm's thread has mostly run before the start line is read, and
  // then any deadline is right; the tries catch the other times.
  for (int attempt = 0; attempt < 15; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    const StoppedChild child = StartOnOneProcessor(
        TASK_FAULT_FIXTURE_PATH, {"-test.v", "-test.timeout=200ms", "-test.run=TestHang$"});
    const std::string first_line = ReadLine(child.out_fd);
    kill(child.pid, SIGSTOP);
    int wstatus = 0;
    ASSERT_EQ(waitpid(child.pid, &wstatus, WUNTRACED), child.pid);
    ASSERT_TRUE(WIFSTOPPED(wstatus));
    std::this_thread::sleep_for(kTimeout + std::chrono::milliseconds(100));

    kill(child.pid, SIGCONT);
    const Clock::time_point resumed = Clock::now();
    char first = 0;
    const ssize_t n = read(child.err_fd, &first, 1);
    const auto to_report = Clock::now() - resumed;
    std::string err = n == 1 ? std::string(1, first) + testsupport::ReadAll(child.err_fd) : "";
    const std::string out = first_line + testsupport::ReadAll(child.out_fd);
    close(child.out_fd);
    close(child.err_fd);
    ProcessResult r;
    testsupport::WaitForExit(child.pid, r);

    EXPECT_EQ(out, "=== RUN   TestHang\n");
    EXPECT_EQ(r.status, 2);
    // The start line comes before the test enters the running list, so
    // the list may still be empty when the alarm fires.
    EXPECT_TRUE(StartsWith(err, "panic: test timed out after 200ms\n")) << err;
    // A deadline fixed only when the alarm's thread first ran would put the
    // report a whole time limit after the resumption.
    ASSERT_LT(to_report, kTimeout)
        << "report came "
        << std::chrono::duration_cast<std::chrono::milliseconds>(to_report).count()
        << " ms after the resumption";
  }
}

}  // namespace
