#include "runner/bench/bench_run.h"

#include <exception>
#include <functional>

#include "runner/bench/iteration_sizing.h"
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
  RunOnOwnTask(
      bench.name(),
      [&] {
        try {
          step(bench);
        } catch (...) {
          panic = PanicText(std::current_exception());
        }
      },
      bench.track_name(), bench.processor());
  return panic;
}

}  // namespace

void GrowCountedCalls(BenchContext& bench, const DurationOrCount& goal) {
  // The first step sizes itself from the preliminary call's count and time.
  while (!bench.failed()) {
    const std::optional<std::int64_t> next =
        NextIterationCount(goal, bench.IterationCount(), bench.measured_ns());
    if (!next) return;
    bench.Call(*next);
  }
}

std::optional<std::string> RunPreliminaryCall(BenchContext& bench) {
  return RunStepOnOwnTask(bench, [](BenchContext& b) { b.Call(1); });
}

std::optional<std::string> MeasureRun(BenchContext& bench, const DurationOrCount& goal) {
  // The self-sizing form ran its whole loop in the preliminary call.
  if (bench.used_loop()) return std::nullopt;
  return RunStepOnOwnTask(bench, [&goal](BenchContext& b) { GrowCountedCalls(b, goal); });
}

}  // namespace runner
