// Iteration sizing: the next iteration count of a benchmark, from the count
// and time of the previous step and the bench time to reach.
#pragma once

#include <cstdint>

namespace runner {

// Growth never asks for more iterations than this; a fixed count given with
// "-test.benchtime=Nx" may exceed it.
inline constexpr std::int64_t kMaxGrownIterations = 1'000'000'000;

// The next count: aims 20 % past goal_ns at the rate previous_count
// iterations took in previous_ns (0 counts as 1), grows by at least one and
// at most a hundredfold over last_count, and stays at or below
// kMaxGrownIterations. goal_ns × previous_count is computed without
// overflow. REQUIRES: all arguments >= 0.
std::int64_t GrowIterations(std::int64_t goal_ns, std::int64_t previous_count,
                            std::int64_t previous_ns, std::int64_t last_count);

}  // namespace runner
