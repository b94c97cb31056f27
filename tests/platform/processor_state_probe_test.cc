// The probe reads where it ran and a plausible figure; the split of a
// series of probe figures names the samples of the other state only when
// the step between states stands out from the spread within them.
#include "platform/processor_state_probe.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/processor_placement.h"

namespace platform {
namespace {

TEST(ProcessorStateProbeTest, AReadingNamesTheProcessorAndAPlausibleFigure) {
  const std::vector<int> allowed = AllowedProcessors();
  ASSERT_FALSE(allowed.empty());
  ASSERT_TRUE(PinCurrentThreadTo(allowed.front()));
  const ProbeReading reading = ProbeProcessorState();
  EXPECT_EQ(reading.processor, allowed.front());
  // A load that hits the cache takes well under a microsecond, yet loads are
  // not free: the figure is the loop's, not a removed loop's.
  EXPECT_GT(reading.ns_per_load, 0.01);
  EXPECT_LT(reading.ns_per_load, 1000.0);
}

struct SplitCase {
  const char* name;
  std::vector<double> figures;
  std::vector<std::size_t> named;
};

class SamplesInOtherStateTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SamplesInOtherStateTest, NamesTheSmallerSideOfAClearSplit) {
  EXPECT_EQ(SamplesInOtherState(GetParam().figures), GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SamplesInOtherStateTest,
    testing::Values(SplitCase{"Empty", {}, {}}, SplitCase{"One", {1.0}, {}},
                    SplitCase{"Agreeing", {1.00, 1.02, 0.99, 1.01, 1.03}, {}},
                    SplitCase{"SlowMinority", {1.00, 1.70, 1.01, 0.99, 1.72}, {1, 4}},
                    SplitCase{"FastMinority", {1.70, 1.00, 1.68, 1.71, 1.69}, {1}},
                    SplitCase{"EvenSplitNamesTheSlowSide", {1.0, 1.8, 1.0, 1.8}, {1, 3}},
                    // A step just short of a change of state is noise, however tight the rest.
                    SplitCase{"StepBelowAChangeOfState", {1.00, 1.00, 1.25, 1.25}, {}},
                    // A step no wider than the spread on one side is part of a drift.
                    SplitCase{"StepWithinTheSpread", {1.0, 1.35, 1.82, 2.46, 3.32}, {}},
                    SplitCase{"UnusableFiguresAreLeftOut", {0.0, 1.0, -1.0, 1.6, 1.0}, {3}}),
    [](const testing::TestParamInfo<SplitCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace platform
