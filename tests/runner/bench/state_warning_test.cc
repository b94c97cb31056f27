// The state warning: a run counts as slow only when both its probes are,
// and the runs of the other state are listed in run order.
#include "runner/bench/state_warning.h"

#include <gtest/gtest.h>

#include <vector>

namespace runner {
namespace {

std::vector<SampleProbes> Runs(const std::vector<std::pair<double, double>>& probes) {
  std::vector<SampleProbes> runs;
  for (const auto& [before, after] : probes) {
    runs.push_back({"BenchmarkX #" + std::to_string(runs.size() + 1), 1, before, after});
  }
  return runs;
}

TEST(StateWarningTest, ARunWithOneSlowProbeIsNotNamed) {
  // The state changed during run 2 and changed back during run 3; a probe
  // slowed on its own in run 4.
  EXPECT_EQ(FormatStateWarning(Runs({{1, 1}, {1, 2}, {2, 1}, {1, 2}, {1, 1}})), "");
}

TEST(StateWarningTest, ListsTheRunsOfTheOtherStateInRunOrder) {
  EXPECT_EQ(
      FormatStateWarning(Runs({{2, 2}, {1, 1}, {1, 1}, {2.1, 2.2}, {1, 1}, {1, 1}, {2, 2.1}})),
      "testing: warning: BenchmarkX #1, BenchmarkX #4 and BenchmarkX #7 ran with "
      "processor 1 in another state: a probe load took 2.00 ns, against 1.00 ns around "
      "the other 4 runs; compare runs of one state only\n");
}

TEST(StateWarningTest, OneOtherRun) {
  EXPECT_EQ(FormatStateWarning(Runs({{1, 1}, {2, 2}, {1, 1}})),
            "testing: warning: BenchmarkX #2 ran with processor 1 in another state: a probe "
            "load took 2.00 ns, against 1.00 ns around the other 2 runs; compare runs of one "
            "state only\n");
}

}  // namespace
}  // namespace runner
