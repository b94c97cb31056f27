// The comparison's workloads (map_workloads.h) as benchmarks of the lab's
// runner, one per map and workload, so that scripts/count can count them
// under callgrind: the runner collects counts only while its clock runs, so
// each benchmark keeps the clock paused exactly where the comparison's timing
// leaves work out (set-up, the refill after a clear-all).
//
// Each benchmark pauses the clock before it returns: the maps and buffers it
// made are destroyed after the comparison's timed loop too, so their
// teardown is not counted.
//
// Names are Benchmark<Workload>_<map>, the map one of IntMap, absl, boost,
// dense, std, or reference for the machine-limit reference. The field's
// workloads follow (field_count_entries.h), one operation per iteration.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "field_count_entries.h"
#include "map_adapters.h"
#include "map_workloads.h"
#include "runner/bench/bench_context.h"
#include "runner/core/entries.h"
#include "runner/run_sequence.h"

namespace korvid::bench {
namespace {

template <class Adapter>
void CountClearAll(runner::BenchContext& b) {
  auto map = Adapter::Make(kClearN);
  Fill<Adapter>(map, kClearN);
  b.RestartClock();
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    Adapter::ClearAll(map);
    b.PauseClock();
    Fill<Adapter>(map, kClearN);
    b.ResumeClock();
  }
  b.PauseClock();
}

template <class Adapter>
void CountClearRefill(runner::BenchContext& b) {
  auto map = Adapter::Make(kClearN);
  Fill<Adapter>(map, kClearN);
  b.RestartClock();
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    Adapter::ClearAll(map);
    Fill<Adapter>(map, kClearN);
    auto* kept = &map;
    benchmark::DoNotOptimize(kept);
  }
  b.PauseClock();
}

template <class Adapter>
void CountBuild(runner::BenchContext& b, std::int64_t entries, bool hinted) {
  auto sink = Adapter::Make(0);
  b.RestartClock();
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    auto map = Adapter::Make(hinted ? entries : 0);
    Fill<Adapter>(map, entries);
    sink = std::move(map);
    auto* kept = &sink;
    benchmark::DoNotOptimize(kept);
  }
  b.PauseClock();
}

template <class Adapter>
void CountLookup(runner::BenchContext& b) {
  auto map = Adapter::Make(0);
  Fill<Adapter>(map, kBigN);
  const std::vector<std::int64_t> keys = LookupKeys();
  b.RestartClock();
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    std::int64_t sum = 0;
    for (const std::int64_t key : keys) sum += Adapter::Get(map, key);
    benchmark::DoNotOptimize(sum);
  }
  b.PauseClock();
}

void CountClearAllReference(runner::BenchContext& b) {
  const IntMap sized(kClearN);
  const std::size_t slots = sized.Capacity() * 8 / 7;
  std::vector<unsigned char> bits(slots / 8);
  b.RestartClock();
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    std::memset(bits.data(), 0, bits.size());
    benchmark::ClobberMemory();
    b.PauseClock();
    std::memset(bits.data(), 0xFF, bits.size());
    b.ResumeClock();
  }
  b.PauseClock();
}

void CountBuildReference(runner::BenchContext& b, std::int64_t entries) {
  std::unique_ptr<Pair[]> sink;
  b.RestartClock();
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    std::unique_ptr<Pair[]> pairs(new Pair[static_cast<std::size_t>(entries)]);
    for (std::int64_t i = 0; i < entries; ++i) pairs[static_cast<std::size_t>(i)] = Pair{i, i};
    benchmark::DoNotOptimize(pairs.get());
    sink = std::move(pairs);
  }
  b.PauseClock();
}

void CountLookupReference(runner::BenchContext& b) {
  const auto [pairs, places] = MakeLookupReferenceData();
  b.RestartClock();
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    std::int64_t sum = 0;
    for (const std::uint32_t place : places) sum += pairs[place].value;
    benchmark::DoNotOptimize(sum);
  }
  b.PauseClock();
}

template <class Adapter>
void AddMap(std::vector<runner::BenchEntry>& table, const char* map) {
  const std::string suffix = std::string("_") + map;
  table.push_back({"BenchmarkClearAll" + suffix, CountClearAll<Adapter>});
  table.push_back({"BenchmarkClearRefill100k" + suffix, CountClearRefill<Adapter>});
  table.push_back({"BenchmarkBuildNoHint100k" + suffix,
                   [](runner::BenchContext& b) { CountBuild<Adapter>(b, kClearN, false); }});
  table.push_back({"BenchmarkBuildHint100k" + suffix,
                   [](runner::BenchContext& b) { CountBuild<Adapter>(b, kClearN, true); }});
  table.push_back({"BenchmarkLookup1000" + suffix, CountLookup<Adapter>});
  table.push_back({"BenchmarkBuildNoHint1M" + suffix,
                   [](runner::BenchContext& b) { CountBuild<Adapter>(b, kBigN, false); }});
}

std::vector<runner::BenchEntry> Benchmarks() {
  std::vector<runner::BenchEntry> table;
  AddMap<IntMapAdapter>(table, "IntMap");
  AddMap<AbslAdapter>(table, "absl");
  AddMap<BoostAdapter>(table, "boost");
  AddMap<DenseAdapter>(table, "dense");
  AddMap<StdAdapter>(table, "std");
  // The clear-refill workload has no reference: nothing cheaper does its job.
  table.push_back({"BenchmarkClearAll_reference", CountClearAllReference});
  table.push_back({"BenchmarkBuildNoHint100k_reference",
                   [](runner::BenchContext& b) { CountBuildReference(b, kClearN); }});
  table.push_back({"BenchmarkBuildHint100k_reference",
                   [](runner::BenchContext& b) { CountBuildReference(b, kClearN); }});
  table.push_back({"BenchmarkLookup1000_reference", CountLookupReference});
  table.push_back({"BenchmarkBuildNoHint1M_reference",
                   [](runner::BenchContext& b) { CountBuildReference(b, kBigN); }});
  for (runner::BenchEntry& entry : field::FieldCountBenchmarks()) table.push_back(std::move(entry));
  for (runner::BenchEntry& entry : field::FieldChurnLookupCountBenchmarks())
    table.push_back(std::move(entry));
  return table;
}

}  // namespace
}  // namespace korvid::bench

int main(int argc, char** argv) {
  runner::TestRunner runner({}, korvid::bench::Benchmarks(), {}, {}, "vesk/korvid/mapcounts");
  std::exit(runner.Run(argc, argv));
}
