// Fault paths seen from outside: what the programs do when their standard
// output is closed, full, stalled or abandoned by its reader, when the
// alarm fires, when a test or a benchmark crashes or exits, and when the
// command line is huge or not valid UTF-8. Every case ends with a defined
// status and message; none hangs, crashes unreported or passes a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

extern char** environ;

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

using testsupport::MaskDurations;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Where a child's standard output goes.
enum class Stdout { kClosed, kFullDevice, kPipe };

struct Child {
  pid_t pid = 0;
  int err_fd = -1;  // read end of the child's standard error
};

// Starts program with stdout as asked (kPipe: the write end `pipe_write`)
// and stderr on a new pipe. Pipes are made close-on-exec, so the child
// holds no read end that would keep its own writes from failing. SIGPIPE is reset to its default
// action in the child, as a shell pipeline would leave it.
Child Start(const std::string& program, const std::vector<std::string>& args, Stdout out,
            int pipe_write = -1) {
  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  switch (out) {
    case Stdout::kClosed:
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      break;
    case Stdout::kFullDevice:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case Stdout::kPipe:
      posix_spawn_file_actions_adddup2(&actions, pipe_write, STDOUT_FILENO);
      break;
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv = testsupport::SpawnArgv(program, args);
  Child child;
  const int rc =
      posix_spawn(&child.pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(err_pipe[1]);
  if (rc != 0) {
    close(err_pipe[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
  child.err_fd = err_pipe[0];
  return child;
}

// Reads the child's stderr to its end and waits for the child.
ProcessResult Finish(const Child& child) {
  ProcessResult result;
  result.err = testsupport::ReadAll(child.err_fd);
  close(child.err_fd);
  testsupport::WaitForExit(child.pid, result);
  return result;
}

// ---------------------------------------------------------------------------
// Standard output that cannot be written: the text is lost, the run goes on,
// and the status is what the run decided.

struct UnwritableCase {
  const char* label;
  const char* program;
  std::vector<std::string> args;
  int status;
  std::string err;  // the whole of stderr, or its start when a stack follows
  bool stack_follows = false;
};

class UnwritableStdout : public ::testing::TestWithParam<std::tuple<Stdout, UnwritableCase>> {};

TEST_P(UnwritableStdout, WritesAreDroppedAndStatusIsKept) {
  const auto& [out, c] = GetParam();
  const ProcessResult r = Finish(Start(c.program, c.args, out));
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.status, c.status);
  if (c.stack_follows) {
    EXPECT_TRUE(StartsWith(r.err, c.err + "stack of the crashing task:\n")) << r.err;
  } else {
    EXPECT_EQ(r.err, c.err);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ClosedOrFull, UnwritableStdout,
    ::testing::Combine(
        ::testing::Values(Stdout::kClosed, Stdout::kFullDevice),
        ::testing::Values(
            UnwritableCase{"lab_verbose_pass", KORVID_LAB_PATH, {"-test.v"}, 0, ""},
            UnwritableCase{"lab_bench",
                           KORVID_LAB_PATH,
                           {"-test.run=Order", "-test.bench=Lookup", "-test.benchtime=10x"},
                           0,
                           ""},
            UnwritableCase{"failing_test", TEST_FIXTURE_PATH, {"-test.run=TestFail"}, 1, ""},
            UnwritableCase{"failing_benchmark",
                           BENCH_FIXTURE_PATH,
                           {"-test.bench=AbortWhenMeasured", "-test.benchtime=2x"},
                           1,
                           ""},
            UnwritableCase{"listing", KORVID_LAB_PATH, {"-test.list=."}, 0, ""},
            UnwritableCase{"framed_error_to_stdout",
                           KORVID_LAB_PATH,
                           {"-test.v=test2json", "-test.cpu=0"},
                           1,
                           ""},
            UnwritableCase{"panic_report_still_on_stderr",
                           TEST_FIXTURE_PATH,
                           {"-test.run=TestPanic"},
                           2,
                           "panic: index out of range [5] with length 3 [recovered, repanicked]\n"
                           "\n",
                           true})),
    [](const auto& param_info) {
      return std::string(std::get<0>(param_info.param) == Stdout::kClosed ? "closed_" : "full_") +
             std::get<1>(param_info.param).label;
    });

// ---------------------------------------------------------------------------
// A reader that goes away, as `| head -n 1`: the next write ends the process
// by SIGPIPE, promptly.

TEST(ReaderGoesAway, NextWriteEndsProcessBySigpipe) {
  int out_pipe[2];
  ASSERT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
  // 200 passes of 2000 log lines: far more than a pipe holds, so the
  // program is still writing when the reader goes.
  const Child child = Start(FAULT_FIXTURE_PATH, {"-test.v", "-test.run=Chatty", "-test.count=200"},
                            Stdout::kPipe, out_pipe[1]);
  close(out_pipe[1]);
  std::string first_line;
  char c = 0;
  while (read(out_pipe[0], &c, 1) == 1 && c != '\n') first_line += c;
  close(out_pipe[0]);

  const ProcessResult r = Finish(child);
  EXPECT_EQ(first_line, "=== RUN   TestChatty");
  EXPECT_EQ(r.term_signal, SIGPIPE) << "status " << r.status << " stderr " << r.err;
  EXPECT_EQ(r.err, "");
}

// ---------------------------------------------------------------------------
// The alarm.

// Verbose mode, the alarm in the middle of a test: the lines printed before
// it stay, nothing of the running test follows its start line.
TEST(Alarm, DuringTestKeepsEarlierLinesAndNamesTheTest) {
  const ProcessResult r =
      RunProcess(TEST_FIXTURE_PATH, {"-test.v", "-test.timeout=1s", "-test.run=TestPass|TestSlow"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(MaskDurations(r.out),
            "=== RUN   TestPass\n--- PASS: TestPass (D)\n=== RUN   TestSlow\n");
  EXPECT_TRUE(StartsWith(r.err,
                         "panic: test timed out after 1s\n\trunning tests:\n"
                         "\t\tTestSlow (1s)\n\n"))
      << r.err;
}

// Between tests: the reader of standard output stalls after the first
// test's lines, so the runner is blocked writing the next start line when
// the alarm fires, and no test is running. The pipe is shrunk to one page
// and filled so that exactly the first test's two lines still fit.
TEST(Alarm, BetweenTestsEndsRightAfterTheDuration) {
  int out_pipe[2];
  ASSERT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
  const long page = sysconf(_SC_PAGESIZE);
  ASSERT_EQ(fcntl(out_pipe[1], F_SETPIPE_SZ, page), page);
  const std::string first_test_lines = "=== RUN   TestPass\n--- PASS: TestPass (0.00s)\n";
  const std::string filler(static_cast<std::size_t>(page) - first_test_lines.size(), '.');
  ASSERT_EQ(write(out_pipe[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));

  const Child child =
      Start(TEST_FIXTURE_PATH, {"-test.v", "-test.timeout=1s", "-test.run=TestPass|TestLog"},
            Stdout::kPipe, out_pipe[1]);
  close(out_pipe[1]);
  const ProcessResult r = Finish(child);  // only stderr is read until the end
  const std::string out = testsupport::ReadAll(out_pipe[0]);
  close(out_pipe[0]);

  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(out, filler + first_test_lines);
  EXPECT_TRUE(StartsWith(r.err, "panic: test timed out after 1s\n\n")) << r.err;
}

// ---------------------------------------------------------------------------
// Crashes in benchmarks, and exits.

TEST(BenchmarkCrash, FatalSignalWhileMeasuredIsReportedWithStatusTwo) {
  const ProcessResult r =
      RunProcess(FAULT_FIXTURE_PATH, {"-test.run=^$", "-test.bench=Signal", "-test.benchtime=2x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.out.find("PASS"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("BenchmarkSignal"), std::string::npos) << r.out;
  EXPECT_TRUE(StartsWith(r.err, "fatal error: unexpected signal SIGSEGV")) << r.err;
  EXPECT_NE(r.err.find("running: BenchmarkSignal\n"), std::string::npos) << r.err;
}

TEST(BenchmarkCrash, PanicWhileMeasuredIsReportedWithStatusTwo) {
  const ProcessResult r =
      RunProcess(BENCH_FIXTURE_PATH, {"-test.bench=Panics", "-test.benchtime=2x", "-test.cpu=1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.find("PASS"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("FAIL\n"), std::string::npos) << r.out;
  EXPECT_TRUE(StartsWith(r.err, "panic: benchmark exploded")) << r.err;
}

struct ExitCase {
  const char* label;
  const char* program;
  std::vector<std::string> args;
  int status;
  bool crash_report;  // stderr begins with "panic: "
};

class ExitGuard : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitGuard, ExitZeroIsCaughtOnlyWhileTheRunIsUnderWay) {
  const ExitCase& c = GetParam();
  const ProcessResult r = RunProcess(c.program, c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(StartsWith(r.err, "panic: "), c.crash_report) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    PanicOnExit0, ExitGuard,
    ::testing::Values(ExitCase{"exit_in_test",
                               TEST_FIXTURE_PATH,
                               {"-test.paniconexit0", "-test.run=TestPass|TestExitZero"},
                               2,
                               true},
                      ExitCase{"exit_in_benchmark",
                               FAULT_FIXTURE_PATH,
                               {"-test.paniconexit0", "-test.bench=ExitZero", "-test.benchtime=2x"},
                               2,
                               true},
                      ExitCase{"passing_run_ends_normally",
                               TEST_FIXTURE_PATH,
                               {"-test.paniconexit0", "-test.run=TestPass"},
                               0,
                               false},
                      ExitCase{"failing_run_keeps_status_one",
                               TEST_FIXTURE_PATH,
                               {"-test.paniconexit0", "-test.run=TestFail"},
                               1,
                               false},
                      ExitCase{"listing_ends_normally",
                               TEST_FIXTURE_PATH,
                               {"-test.paniconexit0", "-test.list=."},
                               0,
                               false},
                      ExitCase{"fuzz_worker_ends_normally",
                               TEST_FIXTURE_PATH,
                               {"-test.paniconexit0", "-test.fuzzworker"},
                               0,
                               false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// Every way a benchmark fails, in one run: each gets its failure block, the
// phase goes on to the end, and the run fails.
TEST(BenchmarkFailures, EveryFailureIsReportedAndTheRunFails) {
  const ProcessResult r = RunProcess(BENCH_FIXTURE_PATH, {"-test.bench=.", "-test.skip=Panics",
                                                          "-test.benchtime=3x", "-test.cpu=1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.term_signal, 0);
  for (const char* name : {"BenchmarkAbortInPreliminary", "BenchmarkAbortWhenMeasured",
                           "BenchmarkLeavesLoopEarly", "BenchmarkKeepRunningWhilePaused"}) {
    EXPECT_NE(r.out.find(std::string("--- FAIL: ") + name + "\n"), std::string::npos)
        << name << "\n"
        << r.out;
  }
  EXPECT_NE(r.out.find("\nBenchmarkChangesProcessorLimit  \t       3\t"), std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.size() >= 5 && r.out.compare(r.out.size() - 5, 5, "FAIL\n") == 0) << r.out;
  EXPECT_EQ(r.out.find("PASS"), std::string::npos) << r.out;
}

// ---------------------------------------------------------------------------
// Huge command lines.

TEST(HugeCommandLine, ManyArgumentsAreParsedAndTheRestLeftOver) {
  std::vector<std::string> args(20000, "-test.v=false");
  args.push_back("-test.run=TestPass");
  args.insert(args.end(), 20000, "left-over");
  const ProcessResult r = RunProcess(TEST_FIXTURE_PATH, args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "PASS\n");
  EXPECT_EQ(r.err, "");
}

TEST(HugeCommandLine, LongPatternSelectsNothingAndWarns) {
  const std::string pattern = "-test.run=" + std::string(100000, 'x');
  const ProcessResult r = RunProcess(TEST_FIXTURE_PATH, {pattern});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "PASS\n");
  EXPECT_EQ(r.err, "testing: warning: no tests to run\n");
}

// Too large to compile: the message names the whole element, since the
// compiler points at no part of it.
TEST(HugeCommandLine, PatternTooLargeToCompileIsAnInvalidRegexp) {
  const ProcessResult r = RunProcess(TEST_FIXTURE_PATH, {"-test.run=Test|\\pL{500}\\pL{500}"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "testing: invalid regexp for alternation 1 of element 0 of -test.run "
            "(\"\\\\pL{500}\\\\pL{500}\"): error parsing regexp: expression too large: "
            "`\\pL{500}\\pL{500}`\n");
}

TEST(HugeCommandLine, LongUndefinedOptionIsNamedInFull) {
  const std::string name = "test." + std::string(100000, 'y');
  const ProcessResult r = RunProcess(TEST_FIXTURE_PATH, {"-" + name});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(StartsWith(r.err, "flag provided but not defined: -" + name + "\nUsage of "))
      << r.err.substr(0, 200);
}

// ---------------------------------------------------------------------------
// Names and patterns that are not valid UTF-8.

struct Utf8Case {
  const char* label;
  std::vector<std::string> args;
  int status;
  std::string out;  // after MaskDurations
  std::string err;
};

class InvalidUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(InvalidUtf8, IsHandledByteForByte) {
  const Utf8Case& c = GetParam();
  const ProcessResult r = RunProcess(FAULT_FIXTURE_PATH, c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(MaskDurations(r.out), c.out);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    NamesAndPatterns, InvalidUtf8,
    ::testing::Values(
        // Registered names are printed as they are, byte for byte.
        Utf8Case{"listing_prints_raw_names",
                 {"-test.list=Invalid"},
                 0,
                 "TestInvalid\xff"
                 "Utf8Name\nBenchmarkInvalid\xc3"
                 "Utf8Name\n",
                 ""},
        Utf8Case{"verbose_run_of_raw_name",
                 {"-test.v", "-test.run=Invalid"},
                 0,
                 "=== RUN   TestInvalid\xff"
                 "Utf8Name\n"
                 "    fault_fixture.cc:28: name bytes \xff\xfe kept\n"
                 "--- PASS: TestInvalid\xff"
                 "Utf8Name (D)\nPASS\n",
                 ""},
        // An invalid byte in a pattern reads as U+FFFD, which no name holds.
        Utf8Case{"invalid_byte_in_pattern_selects_nothing",
                 {"-test.run=Invalid\xff"},
                 0,
                 "PASS\n",
                 "testing: warning: no tests to run\n"},
        Utf8Case{"invalid_element_is_quoted_after_rewriting",
                 {"-test.run=(\xff"},
                 1,
                 "",
                 "testing: invalid regexp for element 0 of -test.run (\"(\xef\xbf\xbd\"): error "
                 "parsing regexp: missing closing ): `(\xef\xbf\xbd`\n"},
        // The list pattern is taken as typed, so its invalid byte is an error.
        Utf8Case{"list_pattern_is_not_rewritten",
                 {"-test.list=\xff"},
                 1,
                 "",
                 "testing: invalid regexp in -test.list (\"\\xff\"): error parsing regexp: invalid "
                 "UTF-8: `\xff`\n"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(InvalidUtf8Value, RejectedValueIsQuotedWithEscapes) {
  const ProcessResult r = RunProcess(FAULT_FIXTURE_PATH, {"-test.count=\xfe"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(StartsWith(r.err,
                         "invalid value \"\\xfe\" for flag -test.count: parse error\n"
                         "Usage of "))
      << r.err.substr(0, 200);
}

// The name column is measured in bytes: the longest selected name (25
// bytes, one of them not UTF-8) plus one, with one processor.
TEST(InvalidUtf8Value, BenchmarkNameColumnCountsBytes) {
  const ProcessResult r = RunProcess(
      FAULT_FIXTURE_PATH,
      {"-test.run=^$", "-test.bench=Invalid|Passes$", "-test.benchtime=1x", "-test.cpu=1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string masked = testsupport::MaskNumbers(r.out);
  EXPECT_NE(masked.find("\nBenchmarkPasses           \t       N\t"), std::string::npos) << r.out;
  EXPECT_NE(masked.find("\nBenchmarkInvalid\xc3"
                        "UtfNName \t       N\t"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.size() >= 5 && r.out.compare(r.out.size() - 5, 5, "PASS\n") == 0) << r.out;
}

}  // namespace
