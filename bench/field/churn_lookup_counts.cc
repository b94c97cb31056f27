// The counted rows of the lookups around churn: hits and misses on the map
// churn works on (built with a size hint of its 16384 random keys), before
// churn and after churn of ten times the size, with the sweep's keys; after
// over before is what churn did to that one map.
//
// A file of their own, apart from the field's other counted rows
// (field_counts.cc): sharing that file, they changed how the compiler
// inlined the maps' inserts and lookups there, and with it the counts of
// rows they have nothing to do with (Boost's insert by 15 instructions).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/field/cell_keys.h"
#include "bench/field/cell_run.h"
#include "bench/field/field_adapters.h"
#include "bench/field/field_workloads.h"
#include "bench/maps/field_count_entries.h"
#include "runner/bench/bench_context.h"

namespace korvid::field {
namespace {

constexpr std::int64_t kCountedEntries = 16384;

// The runner's clock as the lookups' meter, paused on entry and left paused.
class ClockMeter {
 public:
  explicit ClockMeter(runner::BenchContext& b) : b_(b) {
    b_.RestartClock();
    b_.PauseClock();
  }
  void Resume() { b_.ResumeClock(); }
  void Pause() { b_.PauseClock(); }

 private:
  runner::BenchContext& b_;
};

// Churn before the lookups after it is set-up, not counted.
struct UncountedMeter {
  void Resume() {}
  void Pause() {}
};

// The same keys as the other counted rows of the field.
const KeySet& RandomKeys() {
  static const KeySet keys(KeyPattern::kRandom, 0);
  return keys;
}

const CellKeys& RandomCell() {
  static const CellKeys cell = MakeCellKeys(RandomKeys(), kCountedEntries, kCountedEntries, true);
  return cell;
}

// REQUIRES: A::kHasErase.
template <class A>
void CountLookupAroundChurn(runner::BenchContext& b, bool hits, bool after_churn) {
  const CellKeys& cell = RandomCell();
  std::optional<typename A::Map> slot;
  A::Emplace(slot, kCountedEntries);
  for (std::size_t i = 0; i < cell.present.size(); ++i)
    A::Set(*slot, cell.present[i], static_cast<std::int64_t>(i));
  const std::vector<std::int64_t>* hit_keys = &cell.hits;
  std::vector<std::int64_t> hits_after_churn;
  if (after_churn) {
    std::vector<std::int64_t> oldest = cell.present;
    std::size_t ring_position = 0;
    std::int64_t next = kCountedEntries;
    UncountedMeter uncounted;
    Churn<A>(*slot, oldest, ring_position, RandomKeys(), next, kChurnFactor * kCountedEntries,
             uncounted);
    hits_after_churn = RandomSample(std::move(oldest), cell.hits.size(),
                                    static_cast<std::uint64_t>(kCountedEntries));
    hit_keys = &hits_after_churn;
  }
  ClockMeter meter(b);
  Lookup<A>(*slot, hits ? *hit_keys : cell.misses, b.IterationCount(), meter);
}

template <class A>
void AddMap(std::vector<runner::BenchEntry>& table, const std::string& map) {
  if constexpr (A::kHasErase) {
    const std::string suffix = "16k_" + map;
    table.push_back({"BenchmarkFieldHitBeforeChurn" + suffix,
                     [](runner::BenchContext& b) { CountLookupAroundChurn<A>(b, true, false); }});
    table.push_back({"BenchmarkFieldMissBeforeChurn" + suffix,
                     [](runner::BenchContext& b) { CountLookupAroundChurn<A>(b, false, false); }});
    table.push_back({"BenchmarkFieldHitAfterChurn" + suffix,
                     [](runner::BenchContext& b) { CountLookupAroundChurn<A>(b, true, true); }});
    table.push_back({"BenchmarkFieldMissAfterChurn" + suffix,
                     [](runner::BenchContext& b) { CountLookupAroundChurn<A>(b, false, true); }});
  }
}

}  // namespace

std::vector<runner::BenchEntry> FieldChurnLookupCountBenchmarks() {
  std::vector<runner::BenchEntry> table;
  AddMap<IntMapField>(table, "IntMap");
  AddMap<AbslField>(table, "absl");
  AddMap<BoostField>(table, "boost");
  AddMap<DenseField>(table, "dense");
  AddMap<StdField>(table, "std");
  return table;
}

}  // namespace korvid::field
