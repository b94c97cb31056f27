// The calls that make one benchmark run: the preliminary call and the
// measurement, each on a task of its own that the caller waits for.
#pragma once

#include <optional>
#include <string>

#include "runner/bench/bench_context.h"

namespace runner {

// The preliminary call: one call with count 1. Returns the panic text when
// an exception other than AbortTest's escaped the function.
std::optional<std::string> RunPreliminaryCall(BenchContext& bench);

// The measurement of a run whose preliminary call passed: nothing more for
// the self-sizing form, which sized itself in that call; for the counted
// form, calls with the counts NextIterationCount gives for goal (the bench
// time), until it says stop or a call fails. Afterwards bench.Result() is
// the run's result. Returns the panic text as RunPreliminaryCall does.
std::optional<std::string> MeasureRun(BenchContext& bench, const DurationOrCount& goal);

// The counted form's calls on the calling task, exposed for tests.
void GrowCountedCalls(BenchContext& bench, const DurationOrCount& goal);

}  // namespace runner
