// Iteration sizing: each step aims 20 % past the goal, grows by at least one
// and at most a hundredfold, stays under the cap, and survives products that
// leave the 64-bit range; a run stops at a fixed count, at the bench time or
// at the cap.
#include "runner/bench/iteration_sizing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace runner {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

struct IterationGrowthCase {
  const char* label;
  std::int64_t goal_ns, previous_count, previous_ns, last_count;
  std::int64_t expected;
};

class IterationGrowthTest : public ::testing::TestWithParam<IterationGrowthCase> {};

TEST_P(IterationGrowthTest, NextCount) {
  const IterationGrowthCase& c = GetParam();
  EXPECT_EQ(GrowIterations(c.goal_ns, c.previous_count, c.previous_ns, c.last_count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IterationGrowthTest,
    ::testing::Values(
        // 1 s goal: 10 µs for one iteration would ask for 1.2e5; a hundredfold caps it.
        IterationGrowthCase{"HundredfoldLimit", kSecond, 1, 10'000, 1, 100},
        IterationGrowthCase{"HundredfoldAgain", kSecond, 100, 1'000'000, 100, 10'000},
        IterationGrowthCase{"AimsTwentyPercentPast", kSecond, 10'000, 100'000'000, 10'000, 120'000},
        IterationGrowthCase{"ZeroTimeCountsAsOne", kSecond, 1, 0, 1, 100},
        IterationGrowthCase{"CappedAtOneBillion", kSecond, 100'000'000, 0, 100'000'000,
                            1'000'000'000},
        // A call slower than the goal still grows by one.
        IterationGrowthCase{"AtLeastOneMore", kSecond, 10, 10 * kSecond, 10, 11},
        IterationGrowthCase{"TruncatingDivision", 1000, 3, 7, 10, 513},  // 428 + 85
        // goal × count = 1e19 does not fit in 64 bits; a wrapped product
        // would be negative and give last + 1 instead of the hundredfold.
        IterationGrowthCase{"ProductBeyond64Bits", 100'000 * kSecond, 100'000, 1, 100'000,
                            10'000'000},
        IterationGrowthCase{"LongestGoalHighestCount", INT64_MAX, INT64_MAX, 1, 999'999'999,
                            1'000'000'000}),
    [](const ::testing::TestParamInfo<IterationGrowthCase>& param_info) {
      return std::string(param_info.param.label);
    });

struct StepCase {
  const char* label;
  DurationOrCount goal;
  std::int64_t count, measured_ns;
  std::optional<std::int64_t> next;
};

class NextCountTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(NextCountTest, NextCountOrStop) {
  const StepCase& c = GetParam();
  EXPECT_EQ(NextIterationCount(c.goal, c.count, c.measured_ns), c.next);
}

constexpr DurationOrCount kOneSecond{kSecond, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, NextCountTest,
    ::testing::Values(
        StepCase{"FixedFirstStepIsTheCount", {0, 100}, 0, 0, 100},
        StepCase{"FixedAfterThePreliminaryCall", {0, 100}, 1, 5 * kSecond, 100},
        StepCase{"FixedStopsAtTheCount", {0, 100}, 100, 0, std::nullopt},
        StepCase{"FixedOneStopsAfterOne", {0, 1}, 1, 0, std::nullopt},
        // The cap limits growth only, not a fixed count.
        StepCase{"FixedAboveTheCap", {0, 2'000'000'000}, 1, 0, 2'000'000'000},
        StepCase{"DurationFirstStepIsOne", kOneSecond, 0, 0, 1},
        StepCase{"DurationGrows", kOneSecond, 10'000, 100'000'000, 120'000},
        StepCase{"DurationStopsAtTheGoal", kOneSecond, 10'000, kSecond, std::nullopt},
        StepCase{"DurationStopsPastTheGoal", kOneSecond, 10, 3 * kSecond, std::nullopt},
        StepCase{"DurationStopsAtTheCap", kOneSecond, kMaxGrownIterations, 0, std::nullopt},
        StepCase{"DurationJustBelowTheCap", kOneSecond, kMaxGrownIterations - 1, 0,
                 kMaxGrownIterations}),
    [](const ::testing::TestParamInfo<StepCase>& param_info) {
      return std::string(param_info.param.label);
    });

TEST(NextCountTest, ZeroTimeRunReachesTheCapInHundredfoldStepsAndStops) {
  std::vector<std::int64_t> counts;
  std::int64_t count = 0;
  while (const std::optional<std::int64_t> next = NextIterationCount(kOneSecond, count, 0)) {
    count = *next;
    counts.push_back(count);
    ASSERT_LE(counts.size(), 10u) << "the run does not stop";
  }
  EXPECT_EQ(counts,
            (std::vector<std::int64_t>{1, 100, 10'000, 1'000'000, 100'000'000, 1'000'000'000}));
}

}  // namespace
}  // namespace runner
