// Output to pipes that the parent left non-blocking, read by a reader that
// starts late: the programs wait for the reader instead of dropping text,
// for the report on standard output and for a crash report on standard
// error alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/subprocess.h"

extern char** environ;

namespace {

using testsupport::ProcessResult;

// Runs program with standard output and standard error on pipes whose
// write ends are non-blocking, starts reading only after `delay`, and reads
// both to their end.
ProcessResult RunWithLateReader(const std::string& program, const std::vector<std::string>& args,
                                std::chrono::milliseconds delay) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  for (int write_end : {out_pipe[1], err_pipe[1]}) {
    fcntl(write_end, F_SETFL, fcntl(write_end, F_GETFL) | O_NONBLOCK);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  std::vector<char*> argv = testsupport::SpawnArgv(program, args);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));

  std::this_thread::sleep_for(delay);
  ProcessResult result;
  testsupport::DrainPipes(out_pipe[0], err_pipe[0], result);
  testsupport::WaitForExit(pid, result);
  return result;
}

// 156055 bytes of report, more than twice what a pipe holds.
TEST(NonBlockingOutput, ReportWaitsForTheReader) {
  const std::vector<std::string> args = {"-test.v", "-test.run=Chatty"};
  const ProcessResult reference = testsupport::RunProcess(FAULT_FIXTURE_PATH, args);
  ASSERT_EQ(reference.status, 0);
  ASSERT_GT(reference.out.size(), 128u * 1024);

  const ProcessResult r =
      RunWithLateReader(FAULT_FIXTURE_PATH, args, std::chrono::milliseconds(500));
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.out.size(), reference.out.size());
  EXPECT_EQ(testsupport::MaskDurations(r.out), testsupport::MaskDurations(reference.out));
  EXPECT_EQ(r.err, "");
}

TEST(NonBlockingOutput, CrashReportWaitsForTheReader) {
  const ProcessResult r =
      RunWithLateReader(LONG_PANIC_FIXTURE_PATH, {}, std::chrono::milliseconds(500));
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("panic: line 0 of a long panic message\n\tline 1 of", 0), 0u)
      << r.err.substr(0, 200);
  const std::string end =
      "\tend of the long panic message [recovered, repanicked]\n\n"
      "stack of the crashing task:\n";
  EXPECT_NE(r.err.find("\n\tline 2999 of a long panic message\n" + end), std::string::npos)
      << r.err.size() << " bytes, ending "
      << r.err.substr(r.err.size() > 300 ? r.err.size() - 300 : 0);
}

}  // namespace
