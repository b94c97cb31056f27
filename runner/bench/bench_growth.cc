#include "runner/bench/bench_growth.h"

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

}  // namespace runner
