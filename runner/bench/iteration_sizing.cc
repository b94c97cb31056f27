#include "runner/bench/iteration_sizing.h"

#include <algorithm>

namespace runner {
namespace {

// Wide enough for goal × count of any two 64-bit values, so a long bench
// time at a high count does not wrap before the division brings it back.
__extension__ using WideInt = __int128;

}  // namespace

std::int64_t GrowIterations(std::int64_t goal_ns, std::int64_t previous_count,
                            std::int64_t previous_ns, std::int64_t last_count) {
  const WideInt time = previous_ns == 0 ? 1 : previous_ns;
  WideInt n = WideInt{goal_ns} * previous_count / time;
  n += n / 5;                                  // aim 20 % past the goal
  n = std::min(n, WideInt{100} * last_count);  // at most a hundredfold per step
  n = std::max(n, WideInt{last_count} + 1);    // always make progress
  n = std::min(n, WideInt{kMaxGrownIterations});
  return static_cast<std::int64_t>(n);
}

std::optional<std::int64_t> NextIterationCount(const DurationOrCount& goal, std::int64_t count,
                                               std::int64_t measured_ns) {
  if (goal.count > 0) {
    if (count < goal.count) return goal.count;
    return std::nullopt;
  }
  // Growth cannot go past the cap, so once there the run ends rather than
  // repeating the same count.
  if (measured_ns >= goal.duration_ns || count >= kMaxGrownIterations) return std::nullopt;
  return GrowIterations(goal.duration_ns, count, measured_ns, count);
}

}  // namespace runner
