// The run sequence and the test report seen from outside: the fixture
// program's tests in every mode and outcome, with the exact bytes of
// standard output, standard error and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

// Status-line durations vary from run to run; everything else is exact.
using testsupport::MaskDurations;

// Runs the fixture program as a child process and judges it only by what it leaves behind. Every
// test goes through RunFixture, which fixes the program and leaves the arguments to the caller.
// The table of cases feeds one parameterised test that demands full equality of both streams. The
// tests after it call RunFixture directly, and where a report has a part that can vary, such as a
// stack or a directory, they match a prefix or a substring instead. The tests share only
// constants, so they can run alone or in any order.
ProcessResult RunFixture(const std::vector<std::string>& args) {
  return RunProcess(TEST_FIXTURE_PATH, args);
}

// The rows below fill this aggregate by position, so reordering or inserting a field changes the
// meaning of each row.
struct Case {
  const char* label;
  std::vector<std::string> args;
  int status;
  std::string out;  // after MaskDurations
  // Compared without masking, so a duration in this text would have to match to the digit.
  std::string err;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

// The numbers 19 to 22 are line numbers inside the fixture's source, so moving its log calls means
// editing this text. The first line of a message is indented by four spaces and its continuation
// lines by eight. A message that ends in a newline therefore leaves a last line of eight spaces.
const std::string kLogLines =
    "    test_fixture.cc:19: value 7 and   42\n"
    "    test_fixture.cc:20: two\n"
    "        lines\n"
    "    test_fixture.cc:21: \n"
    "    test_fixture.cc:22: x\n"
    "        \n";

// A std::string rather than a bare literal, because the framed case joins it to literals with +,
// which two literals do not allow. There it stands before each status line and the final PASS, but
// not before log lines.
const std::string M = "\x16";

class RunSequence : public ::testing::TestWithParam<Case> {};

// The checks are EXPECT, so a wrong status still lets both streams be compared and shown.
TEST_P(RunSequence, PrintsExactReportAndStatus) {
  const Case& c = GetParam();
  const ProcessResult r = RunFixture(c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(MaskDurations(r.out), c.out);
  EXPECT_EQ(r.err, c.err);
}

// Quiet and verbose failures order their text differently: quiet prints the status line and then
// the log, verbose prints the log as it comes and the status line last. In the failfast case
// status 1 shows that TestPanic never started, since a panic would give 2. A count of 2 and a
// processor list of 1,2 each run TestPass twice but print a single closing PASS.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RunSequence,
    ::testing::Values(Case{"quiet_pass", {"-test.run=TestPass|TestLog"}, 0, "PASS\n", ""},
                      Case{"verbose_pass_with_log",
                           {"-test.v", "-test.run=TestPass|TestLog"},
                           0,
                           "=== RUN   TestPass\n--- PASS: TestPass (D)\n=== RUN   TestLog\n" +
                               kLogLines + "--- PASS: TestLog (D)\nPASS\n",
                           ""},
                      Case{"framed_pass",
                           {"-test.v=test2json", "-test.run=TestLog"},
                           0,
                           M + "=== RUN   TestLog\n" + kLogLines + M + "--- PASS: TestLog (D)\n" +
                               M + "=== NAME  \n" + M + "PASS\n",
                           ""},
                      Case{"quiet_fail",
                           {"-test.run=TestFail|TestPass"},
                           1,
                           "--- FAIL: TestFail (D)\n"
                           "    test_fixture.cc:26: before the failure\n"
                           "    test_fixture.cc:27: failed with 7\n"
                           "FAIL\n",
                           ""},
                      Case{"verbose_fail",
                           {"-test.v=true", "-test.run=TestFail"},
                           1,
                           "=== RUN   TestFail\n"
                           "    test_fixture.cc:26: before the failure\n"
                           "    test_fixture.cc:27: failed with 7\n"
                           "--- FAIL: TestFail (D)\nFAIL\n",
                           ""},
                      Case{"failfast_stops_later_tests",
                           {"-test.v", "-test.failfast", "-test.run=TestFail|TestPanic"},
                           1,
                           "=== RUN   TestFail\n"
                           "    test_fixture.cc:26: before the failure\n"
                           "    test_fixture.cc:27: failed with 7\n"
                           "--- FAIL: TestFail (D)\nFAIL\n",
                           ""},
                      Case{"count_repeats_passes_in_order",
                           {"-test.v", "-test.count=2", "-test.run=TestPass"},
                           0,
                           "=== RUN   TestPass\n--- PASS: TestPass (D)\n=== RUN   TestPass\n--- "
                           "PASS: TestPass (D)\n"
                           "PASS\n",
                           ""},
                      Case{"cpu_list_repeats_passes",
                           {"-test.v", "-test.cpu=1,2", "-test.run=TestPass"},
                           0,
                           "=== RUN   TestPass\n--- PASS: TestPass (D)\n=== RUN   TestPass\n--- "
                           "PASS: TestPass (D)\n"
                           "PASS\n",
                           ""},
                      Case{"nothing_selected_warns",
                           {"-test.run=NoSuchTest", "-test.count=3"},
                           0,
                           "PASS\n",
                           "testing: warning: no tests to run\n"},
                      Case{"count_zero_warns",
                           {"-test.count=0"},
                           0,
                           "PASS\n",
                           "testing: warning: no tests to run\n"},
                      Case{"bench_pattern_silences_warning",
                           {"-test.run=NoSuchTest", "-test.bench=X"},
                           0,
                           "PASS\n",
                           ""}),
    [](const ::testing::TestParamInfo<Case>& param_info) {
      // Googletest accepts only unique names made of letters, digits and underscores here, so
      // labels must keep to that.
      return std::string(param_info.param.label);
    });

TEST(RunSequenceCrash, PanicPrintsStatusLineThenCrashReport) {
  const ProcessResult r = RunFixture({"-test.run=TestPanic|TestPass"});
  EXPECT_EQ(r.status, 2);
  // Full equality also shows that no closing FAIL line follows a panic, unlike an ordinary
  // failure.
  EXPECT_EQ(MaskDurations(r.out),
            "--- FAIL: TestPanic (D)\n    test_fixture.cc:32: about to panic\n");
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // report begins with this text, whatever follows it.
  EXPECT_EQ(
      r.err.rfind("panic: index out of range [5] with length 3 [recovered, repanicked]\n\n", 0), 0u)
      << r.err;
}

TEST(RunSequenceCrash, VerbosePanicStopsLaterTests) {
  // TestFail runs first although the pattern names it second: the pattern selects tests but does
  // not order them.
  const ProcessResult r = RunFixture({"-test.v", "-test.run=TestPanic|TestFail"});
  // The earlier failure alone would give 1; the panic decides the status.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      MaskDurations(r.out),
      "=== RUN   TestFail\n"
      "    test_fixture.cc:26: before the failure\n"
      "    test_fixture.cc:27: failed with 7\n"
      "--- FAIL: TestFail (D)\n"
      "=== RUN   TestPanic\n    test_fixture.cc:32: about to panic\n--- FAIL: TestPanic (D)\n");
}

TEST(RunSequenceCrash, FatalSignalNamesSignalAndTest) {
  const ProcessResult r = RunFixture({"-test.run=TestSignal"});
  EXPECT_EQ(r.status, 2);
  // Zero here together with status 2 means the process exited by itself after reporting, rather
  // than being killed by the signal.
  EXPECT_EQ(r.term_signal, 0);
  // Unlike a panic, a fatal signal leaves no status line for the test.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("SIGSEGV"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("TestSignal"), std::string::npos) << r.err;
}

TEST(RunSequenceCrash, TimeoutListsRunningTest) {
  const ProcessResult r = RunFixture({"-test.timeout=1s", "-test.run=TestSlow"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // The running time is shown in whole seconds, so a limit of 1s gives (1s).
  EXPECT_EQ(
      r.err.rfind("panic: test timed out after 1s\n\trunning tests:\n\t\tTestSlow (1s)\n\n", 0), 0u)
      << r.err;
}

TEST(RunSequenceCrash, ExitZeroDuringTestIsCaughtByGuard) {
  const ProcessResult guarded = RunFixture({"-test.paniconexit0", "-test.run=TestExitZero"});
  EXPECT_EQ(guarded.status, 2);
  EXPECT_EQ(guarded.err.rfind("panic: ", 0), 0u) << guarded.err;

  // The same test without the flag is the control: its exit status 0 passes through, and only the
  // missing PASS line tells it from a successful run.
  const ProcessResult unguarded = RunFixture({"-test.run=TestExitZero"});
  EXPECT_EQ(unguarded.status, 0);
  EXPECT_EQ(unguarded.out, "");
}

TEST(RunSequenceFullPath, PrefixCarriesSourcePath) {
  const ProcessResult r = RunFixture({"-test.v", "-test.fullpath", "-test.run=TestFail"});
  // The directories before /tests depend on where the fixture was built, so only the end of the
  // path is matched.
  EXPECT_NE(r.out.find("/tests/fixtures/test_fixture.cc:26: before the failure\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
