#include "runner/bench/bench_run.h"

#include <exception>
#include <functional>

#include "runner/bench/bench_growth.h"
#include "runner/core/panic_text.h"
#include "runner/core/task_launcher.h"

namespace runner {
namespace {

// Runs step on a task of its own and waits for it, so calls of benchmark
// functions never overlap. AbortTest is caught inside Call; anything else
// that escapes comes back as panic text.
std::optional<std::string> RunStepOnOwnTask(BenchContext& bench,
                                            const std::function<void(BenchContext&)>& step) {
  std::optional<std::string> panic;
  RunOnOwnTask(bench.name(), [&] {
    try {
      step(bench);
    } catch (...) {
      panic = PanicText(std::current_exception());
    }
  });
  return panic;
}

}  // namespace

void GrowCountedCalls(BenchContext& bench) {
  const DurationOrCount& bench_time = bench.bench_time();
  if (bench_time.count > 0) {
    if (bench_time.count > 1) bench.Call(bench_time.count);
    return;
  }
  // The first step grows from the preliminary call's count and time.
  std::int64_t last = 1;
  while (!bench.failed() && bench.measured_ns() < bench_time.duration_ns &&
         last < kMaxGrownIterations) {
    const std::int64_t n =
        GrowIterations(bench_time.duration_ns, bench.IterationCount(), bench.measured_ns(), last);
    bench.Call(n);
    last = n;
  }
}

std::optional<std::string> RunPreliminaryCall(BenchContext& bench) {
  return RunStepOnOwnTask(bench, [](BenchContext& b) { b.Call(1); });
}

std::optional<std::string> MeasureRun(BenchContext& bench) {
  // The self-sizing form ran its whole loop in the preliminary call.
  if (bench.used_loop()) return std::nullopt;
  return RunStepOnOwnTask(bench, GrowCountedCalls);
}

}  // namespace runner
