// Runs the lab's map workloads side by side on IntMap and four other maps,
// with a machine-limit reference for each timed workload, then prints the
// comparison table (comparison_table.h).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "comparison_table.h"
#include "map_adapters.h"
#include "map_workloads.h"

namespace korvid::bench {
namespace {

constexpr benchmark::IterationCount kClearIterations = 400;

template <class Adapter>
void RegisterMap() {
  const std::string name = Adapter::kName;
  // Manual time counts only the clears, so the iteration count is fixed:
  // sized by that time alone, the untimed refills would run for minutes.
  benchmark::RegisterBenchmark(("ClearAll/" + name).c_str(), ClearAll<Adapter>)
      ->UseManualTime()
      ->Iterations(kClearIterations);
  benchmark::RegisterBenchmark(("BuildNoHint100k/" + name).c_str(), [](benchmark::State& state) {
    Build<Adapter>(state, kClearN, false);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BuildHint100k/" + name).c_str(), [](benchmark::State& state) {
    Build<Adapter>(state, kClearN, true);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("Lookup1000/" + name).c_str(), Lookup<Adapter>);
  benchmark::RegisterBenchmark(("BuildNoHint1M/" + name).c_str(), [](benchmark::State& state) {
    Build<Adapter>(state, kBigN, false);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Memory1M/" + name).c_str(), Memory<Adapter>)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

void RegisterReferences() {
  const std::string suffix = std::string("/") + kReferenceName;
  benchmark::RegisterBenchmark(("ClearAll" + suffix).c_str(), ClearAllReference)
      ->UseManualTime()
      ->Iterations(kClearIterations);
  benchmark::RegisterBenchmark(("BuildNoHint100k" + suffix).c_str(), [](benchmark::State& state) {
    BuildReference(state, kClearN);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BuildHint100k" + suffix).c_str(), [](benchmark::State& state) {
    BuildReference(state, kClearN);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("Lookup1000" + suffix).c_str(), LookupReference);
  benchmark::RegisterBenchmark(("BuildNoHint1M" + suffix).c_str(), [](benchmark::State& state) {
    BuildReference(state, kBigN);
  })->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace korvid::bench

int main(int argc, char** argv) {
  using namespace korvid::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterMap<IntMapAdapter>();
  RegisterMap<AbslAdapter>();
  RegisterMap<BoostAdapter>();
  RegisterMap<DenseAdapter>();
  RegisterMap<StdAdapter>();
  RegisterReferences();
  ComparisonTable table(
      {IntMapAdapter::kName, AbslAdapter::kName, BoostAdapter::kName, DenseAdapter::kName,
       StdAdapter::kName},
      {"ClearAll", "BuildNoHint100k", "BuildHint100k", "Lookup1000", "BuildNoHint1M", "Memory1M"});
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return 0;
}
