// The lab program seen from outside: its default run, its verbose report,
// and its tests failing against deliberately broken maps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/subprocess.h"

namespace {

using ::testing::MatchesRegex;
using testsupport::ProcessResult;
using testsupport::RunProcess;

// Comparing the whole output shows that a passing test's name and log lines stay hidden without
// -test.v.
TEST(Lab, DefaultRunPrintsOnlyPass) {
  const ProcessResult r = RunProcess(KORVID_LAB_PATH, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "PASS\n");
  EXPECT_EQ(r.err, "");
}

TEST(Lab, VerboseRunShowsBothTestsAndTheirLogs) {
  const ProcessResult r = RunProcess(KORVID_LAB_PATH, {"-test.v"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // MatchesRegex must match the entire output, so an extra or missing line fails too. The count
  // alternation accepts 2 to 16: a single distinct first key would mean a fixed start, and 16
  // ranges can't yield more than 16. Only the "after drop" figure may be negative, as memory can
  // end below the starting level.
  EXPECT_THAT(
      r.out,
      MatchesRegex("=== RUN   TestIterationOrder\n"
                   "    korvid_test\\.cc:[0-9]+: first key took ([2-9]|1[0-6]) distinct values "
                   "across 16 ranges \\(randomized start\\)\n"
                   "--- PASS: TestIterationOrder \\([0-9]+\\.[0-9][0-9]s\\)\n"
                   "=== RUN   TestMapRetention\n"
                   "    korvid_test\\.cc:[0-9]+: filled        \\+ *[0-9]+ MiB\n"
                   "    korvid_test\\.cc:[0-9]+: after delete  \\+ *[0-9]+ MiB  \\(retained\\)\n"
                   "    korvid_test\\.cc:[0-9]+: after drop    \\+ *-?[0-9]+ MiB\n"
                   "--- PASS: TestMapRetention \\([0-9]+\\.[0-9][0-9]s\\)\n"
                   "PASS\n"));
}

#ifdef KORVID_FIXED_WALK_PATH
// Built only when the build supplies the path of this variant. Without -test.v there is no "===
// RUN" line, and the FAIL line comes before the test's log, the reverse of the verbose order.
TEST(LabAgainstBrokenMap, FixedWalkStartFailsIterationOrder) {
  const ProcessResult r = RunProcess(KORVID_FIXED_WALK_PATH, {"-test.run=IterationOrder"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, MatchesRegex("--- FAIL: TestIterationOrder \\([0-9.]+s\\)\n"
                                  "    korvid_test\\.cc:[0-9]+: iteration start looks fixed: "
                                  "same first key across 16 ranges\n"
                                  "FAIL\n"));
}
#endif

#ifdef KORVID_CLEAR_FREES_PATH
// All three measurements appear before the failure message, so the test takes and logs every
// figure before it judges the first. The "(retained)" label is fixed text and shows up even here,
// where the delete gave memory back.
TEST(LabAgainstBrokenMap, ClearThatFreesFailsRetentionFirstCheck) {
  const ProcessResult r = RunProcess(KORVID_CLEAR_FREES_PATH, {"-test.run=Retention"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, MatchesRegex("--- FAIL: TestMapRetention \\([0-9.]+s\\)\n"
                                  "    korvid_test\\.cc:[0-9]+: filled        \\+ *[0-9]+ MiB\n"
                                  "    korvid_test\\.cc:[0-9]+: after delete  \\+ *[0-9]+ MiB  "
                                  "\\(retained\\)\n"
                                  "    korvid_test\\.cc:[0-9]+: after drop    \\+ *[0-9]+ MiB\n"
                                  "    korvid_test\\.cc:[0-9]+: delete unexpectedly returned "
                                  "memory: filled=[0-9]+ afterDelete=[0-9]+\n"
                                  "FAIL\n"));
}
#endif

#ifdef KORVID_DROP_KEEPS_PATH
TEST(LabAgainstBrokenMap, DropThatKeepsStorageFailsRetentionSecondCheck) {
  // Verbose mode changes the layout expected below: the log lines come first and the FAIL line
  // follows them.
  const ProcessResult r = RunProcess(KORVID_DROP_KEEPS_PATH, {"-test.v", "-test.run=Retention"});
  EXPECT_EQ(r.status, 1);
  // The {3} group stands for the filled, after delete and after drop lines: [a-z ]+ takes the
  // label with its padding, and .* takes the "(retained)" that only the second carries.
  EXPECT_THAT(r.out, MatchesRegex("=== RUN   TestMapRetention\n"
                                  "(    korvid_test\\.cc:[0-9]+: [a-z ]+\\+ *[0-9]+ MiB.*\n){3}"
                                  "    korvid_test\\.cc:[0-9]+: dropping the map did not return "
                                  "memory: afterDrop=[0-9]+\n"
                                  "--- FAIL: TestMapRetention \\([0-9.]+s\\)\n"
                                  "FAIL\n"));
}
#endif

}  // namespace
