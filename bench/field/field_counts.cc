/*
 * Builds the runner's table of counted benchmarks, one group of entries per map adapter, over the
 * shared workload templates. Entries that need a filled map fill it first, then create a
 * ClockMeter and pass it to the workload with the runner's iteration count, so the workload
 * decides which spans are clocked. The random-key entries share one cell of 16384 keys, built on
 * first use, so the maps are compared on the same keys in the same order. Entries that erase exist
 * only for adapters that support it.
 */
#include <optional>
#include <string>

#include "bench/field/cell_keys.h"
#include "bench/field/field_adapters.h"
#include "bench/field/field_workloads.h"
#include "bench/maps/field_count_entries.h"
#include "runner/bench/bench_context.h"

namespace korvid::field {
namespace {

// 16384 random keys; 2000 crafted ones.
constexpr std::int64_t kCountedEntries = 16384;
constexpr std::int64_t kCountedCraftedEntries = 2000;

// The runner's clock as a workload's meter. The clock is paused on entry
// (after the set-up) and left paused, so teardown is not counted.
class ClockMeter {
 public:
  // Construct this last, after keys and map are ready. The pause has to follow the restart, as the
  // workloads expect to receive a stopped clock.
  explicit ClockMeter(runner::BenchContext& b) : b_(b) {
    b_.RestartClock();
    b_.PauseClock();
  }
  void Resume() { b_.ResumeClock(); }
  void Pause() { b_.PauseClock(); }

 private:
  runner::BenchContext& b_;
};

const KeySet& RandomKeys() {
  // Static because the cell keeps a pointer to its key set, and churn draws from the set again
  // later. The 0 asks for no crafted keys.
  static const KeySet keys(KeyPattern::kRandom, 0);
  return keys;
}

const CellKeys& RandomCell() {
  // The first entry to run pays for this, but outside its clocked part: callers fetch the cell
  // before their meter exists.
  static const CellKeys cell = MakeCellKeys(RandomKeys(), kCountedEntries, kCountedEntries, true);
  return cell;
}

template <class A>
void Build(std::optional<typename A::Map>& slot, const std::vector<std::int64_t>& keys) {
  // Starts from size 0, so the map grows as it fills and ends with whatever capacity its own
  // growth gives. Each key's value is its index in the list.
  A::Emplace(slot, 0);
  for (std::size_t i = 0; i < keys.size(); ++i)
    A::Set(*slot, keys[i], static_cast<std::int64_t>(i));
}

template <class A>
void CountInsert(runner::BenchContext& b, const std::vector<std::int64_t>& keys, bool hinted) {
  std::optional<typename A::Map> slot;
  ClockMeter meter(b);
  // The slot goes in empty, as the workload makes the map itself; the other workloads receive a
  // filled one.
  Insert<A>(slot, keys, b.IterationCount(), hinted, meter);
}

template <class A>
void CountLookup(runner::BenchContext& b, bool hits) {
  const CellKeys& cell = RandomCell();
  std::optional<typename A::Map> slot;
  Build<A>(slot, cell.present);
  ClockMeter meter(b);
  Lookup<A>(*slot, hits ? cell.hits : cell.misses, b.IterationCount(), meter);
}

template <class A>
void CountWalk(runner::BenchContext& b, bool after_erase) {
  const CellKeys& cell = RandomCell();
  std::optional<typename A::Map> slot;
  Build<A>(slot, cell.present);
  // Resolved at compile time, so an adapter without Erase still compiles. For such a map
  // after_erase would change nothing, and AddMap registers no such entry.
  if constexpr (A::kHasErase) {
    if (after_erase) {
      for (const std::int64_t key : cell.erase_order) A::Erase(*slot, key);
    }
  }
  ClockMeter meter(b);
  Walk<A>(*slot, b.IterationCount(), meter);
}

template <class A>
void CountErase(runner::BenchContext& b) {
  const CellKeys& cell = RandomCell();
  std::optional<typename A::Map> slot;
  Build<A>(slot, cell.present);
  ClockMeter meter(b);
  Erase<A>(*slot, cell.present, cell.erase_order, b.IterationCount(), meter);
}

template <class A>
void CountChurn(runner::BenchContext& b) {
  const CellKeys& cell = RandomCell();
  std::optional<typename A::Map> slot;
  // Sized up front for 16384 entries, unlike Build.
  A::Emplace(slot, kCountedEntries);
  for (std::size_t i = 0; i < cell.present.size(); ++i)
    A::Set(*slot, cell.present[i], static_cast<std::int64_t>(i));
  // A private copy, since the cell is shared by the other entries and must stay as it was built.
  std::vector<std::int64_t> oldest = cell.present;
  std::size_t ring_position = 0;
  // Index 16384 is the first one past a run of 16384 keys counted from 0.
  std::int64_t next = kCountedEntries;
  ClockMeter meter(b);
  Churn<A>(*slot, oldest, ring_position, RandomKeys(), next, b.IterationCount(), meter);
}

template <class A, KeyPattern kCrafted>
void CountCraftedInsert(runner::BenchContext& b) {
  // Each pairing of adapter and pattern has its own statics, made on the first call and before
  // CountInsert creates its meter.
  static const KeySet keys(kCrafted, kCountedCraftedEntries);
  static const std::vector<std::int64_t> present = keys.Keys(0, kCountedCraftedEntries);
  CountInsert<A>(b, present, false);
}

template <class A>
void AddMap(std::vector<runner::BenchEntry>& table, const std::string& map) {
  // Gives names such as BenchmarkFieldInsert16k_absl.
  const std::string suffix = "16k_" + map;
  table.push_back({"BenchmarkFieldInsert" + suffix, [](runner::BenchContext& b) {
                     CountInsert<A>(b, RandomCell().present, false);
                   }});
  table.push_back({"BenchmarkFieldInsertHint" + suffix,
                   [](runner::BenchContext& b) { CountInsert<A>(b, RandomCell().present, true); }});
  table.push_back(
      {"BenchmarkFieldHit" + suffix, [](runner::BenchContext& b) { CountLookup<A>(b, true); }});
  table.push_back(
      {"BenchmarkFieldMiss" + suffix, [](runner::BenchContext& b) { CountLookup<A>(b, false); }});
  table.push_back(
      {"BenchmarkFieldWalk" + suffix, [](runner::BenchContext& b) { CountWalk<A>(b, false); }});
  // Keeps CountErase and CountChurn from being instantiated for a map that cannot erase.
  if constexpr (A::kHasErase) {
    table.push_back({"BenchmarkFieldErase" + suffix, CountErase<A>});
    table.push_back({"BenchmarkFieldWalkAfterErase" + suffix,
                     [](runner::BenchContext& b) { CountWalk<A>(b, true); }});
    table.push_back({"BenchmarkFieldChurn" + suffix, CountChurn<A>});
  }
}

}  // namespace

// The crafted entries pair IntMap and Boost each with the keys crafted against that map, at 2000
// keys instead of 16384.
std::vector<runner::BenchEntry> FieldCountBenchmarks() {
  std::vector<runner::BenchEntry> table;
  AddMap<IntMapField>(table, "IntMap");
  AddMap<AbslField>(table, "absl");
  AddMap<BoostField>(table, "boost");
  AddMap<DenseField>(table, "dense");
  AddMap<StdField>(table, "std");
  table.push_back({"BenchmarkFieldCraftedInsert2k_IntMap",
                   CountCraftedInsert<IntMapField, KeyPattern::kCraftedIntMap>});
  table.push_back({"BenchmarkFieldCraftedInsert2k_boost",
                   CountCraftedInsert<BoostField, KeyPattern::kCraftedBoost>});
  return table;
}

}  // namespace korvid::field
