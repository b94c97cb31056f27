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
// the self-sizing form; one call with the fixed count; or calls with growing
// counts until one measures the bench time. Afterwards bench.Result() is the
// run's result. Returns the panic text as RunPreliminaryCall does.
std::optional<std::string> MeasureRun(BenchContext& bench);

// The counted form's growth on the calling task, exposed for tests.
void GrowCountedCalls(BenchContext& bench);

}  // namespace runner
