// Failures before a test can run: the package initialisation that builds
// the fixtures fails, or the task of a test cannot be started. Each ends
// with a crash report on standard error and status 2, and blames no test
// that did not fail.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(StartUp, FailingPackageInitialisationIsACrashReport) {
  const ProcessResult r = RunProcess(STARTUP_FIXTURE_PATH, {"-test.v"});
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(StartsWith(r.err, "panic: std::bad_alloc\n\nstack of the crashing task:\n")) << r.err;
}

// A stack limit of a petabyte makes every new thread's stack too large to
// map, while the main thread, whose stack is already there, runs on.
TEST(StartUp, TaskThatCannotStartIsNamedInTheCrashReport) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer refuses to start under a stack limit this large "
                  "(\"unexpected memory mapping\"), before the program runs";
#endif
  const ProcessResult r = RunProcess(
      "/bin/sh", {"-c", "ulimit -s 1000000000000 && exec \"$0\" -test.v", KORVID_LAB_PATH});
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "=== RUN   TestIterationOrder\n");
  EXPECT_TRUE(StartsWith(r.err,
                         "panic: testing: could not start a task for TestIterationOrder: "
                         "Resource temporarily unavailable\n\nstack of the crashing task:\n"))
      << r.err;
}

}  // namespace
