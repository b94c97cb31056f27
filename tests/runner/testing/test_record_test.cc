// The text of a test record: the status line with the outcome, the name and
// the duration, then the held log unchanged.
#include "runner/testing/test_record.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

struct RecordCase {
  const char* label;
  TestRecord record;
  const char* expected;
};

class FormatTestRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(FormatTestRecordTest, StatusLineThenHeldLog) {
  EXPECT_EQ(FormatTestRecord(GetParam().record), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, FormatTestRecordTest,
    ::testing::Values(
        RecordCase{"Pass", {"TestA", TestOutcome::kPass, 0, ""}, "--- PASS: TestA (0.00s)\n"},
        RecordCase{
            "FailWithLog",
            {"TestB", TestOutcome::kFail, 1'504'000'000, "    f.cc:3: first\n        second\n"},
            "--- FAIL: TestB (1.50s)\n    f.cc:3: first\n        second\n"},
        RecordCase{"SubtestName",
                   {"TestC/sub_1", TestOutcome::kPass, 75'250'000'000, ""},
                   "--- PASS: TestC/sub_1 (75.25s)\n"}),
    [](const ::testing::TestParamInfo<RecordCase>& param_info) {
      return std::string(param_info.param.label);
    });

}  // namespace
}  // namespace runner
