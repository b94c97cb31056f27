// Iteration sizing: how many iterations each step of a benchmark run makes,
// and when the run has measured enough. One rule serves both forms of a
// benchmark: the self-sizing loop asks it whenever the loop reaches its
// target, the counted form after every call.
//
//   step:    0      1        2          3     ...
//   count:   0  ->  first -> next  ->  next  -> stop
//
// A fixed count ("-test.benchtime=Nx") is reached in one step. A duration
// grows the count from the time the last step measured until a step
// measures the duration or the count reaches kMaxGrownIterations.
#pragma once

#include <cstdint>
#include <optional>

#include "runner/cli/run_options.h"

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

// After a step that ran `count` iterations and measured `measured_ns`
// (both 0 before the first step): the count of the next step, or nothing
// when the run stops here. A fixed count N stops once count reaches N; a
// duration stops once measured_ns reaches it or count reaches the cap, and
// otherwise grows as GrowIterations(duration, count, measured_ns, count).
// REQUIRES: goal is a positive count or a positive duration; count and
// measured_ns >= 0.
std::optional<std::int64_t> NextIterationCount(const DurationOrCount& goal, std::int64_t count,
                                               std::int64_t measured_ns);

}  // namespace runner
