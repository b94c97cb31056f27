// The lab's tests, benchmarks and fixtures: how IntMap walks, what clearing
// keeps, what clearing costs, and how fast it grows and answers lookups.
#include "korvid_test.h"

#include <cstdint>
#include <vector>

#include "korvid/korvid.h"
#include "platform/alloc_stats.h"

namespace korvid {
namespace {

// Entry count of the benchmark maps.
constexpr std::int64_t clearN = 100000;

// count keys spread evenly over 0 .. N-1, all present in bigMap.
std::vector<std::int64_t> lookupKeys(std::int64_t count) {
  std::vector<std::int64_t> keys(static_cast<std::size_t>(count), 0);
  const std::int64_t stride = N / count;
  for (std::int64_t i = 0; i < count; ++i) keys[static_cast<std::size_t>(i)] = i * stride;
  return keys;
}

// Lookup fixtures, built at start-up on every run, before main.
const IntMap bigMap = FilledMap();
const std::vector<std::int64_t> keys = lookupKeys(1000);

// Results of the benchmarks, kept so that the measured work has an effect.
IntMap mapSink;
std::int64_t intSink = 0;

// Bytes held by live heap objects at the moment of the reading.
std::int64_t liveHeap() {
  const std::uint64_t bytes = platform::ReadAllocStats().live_bytes;
  return static_cast<std::int64_t>(bytes);
}

void refill(IntMap& m) {
  for (std::int64_t i = 0; i < clearN; ++i) m.Set(i, i);
}

}  // namespace

void TestIterationOrder(runner::TestContext& t) {
  IntMap m(128);
  for (std::int64_t i = 0; i < 128; ++i) m.Set(i, i);
  IntMap firstKeys;
  for (int walk = 0; walk < 16; ++walk) firstKeys.Set(FirstKey(m), 1);
  if (firstKeys.Size() < 2) {
    t.AbortTest("iteration start looks fixed: same first key across 16 ranges");
  }
  t.LogLine("first key took %d distinct values across 16 ranges (randomized start)",
            firstKeys.Size());
}

void TestMapRetention(runner::TestContext& t) {
  const std::int64_t base = liveHeap();
  std::int64_t filled = 0;
  std::int64_t afterDelete = 0;
  {
    IntMap m = FilledMap();
    filled = liveHeap() - base;
    DeleteAll(m);
    afterDelete = liveHeap() - base;
  }  // the map is dropped here
  const std::int64_t afterDrop = liveHeap() - base;

  t.LogLine("filled        +%4d MiB", filled >> 20);
  t.LogLine("after delete  +%4d MiB  (retained)", afterDelete >> 20);
  t.LogLine("after drop    +%4d MiB", afterDrop >> 20);

  const std::int64_t half = filled / 2;
  if (afterDelete < half) {
    t.AbortTest("delete unexpectedly returned memory: filled=%d afterDelete=%d", filled,
                afterDelete);
  }
  if (afterDrop > half) {
    t.AbortTest("dropping the map did not return memory: afterDrop=%d", afterDrop);
  }
}

void BenchmarkClear(runner::BenchContext& b) {
  IntMap m(clearN);
  refill(m);
  b.RestartClock();
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    m.Clear();
    b.PauseClock();
    refill(m);
    b.ResumeClock();
  }
}

void BenchmarkDeleteLoop(runner::BenchContext& b) {
  IntMap m(clearN);
  refill(m);
  b.RestartClock();
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    DeleteLoop(m);
    b.PauseClock();
    refill(m);
    b.ResumeClock();
  }
}

void BenchmarkInsertNoPresize(runner::BenchContext& b) {
  while (b.KeepRunning()) mapSink = InsertNoPresize(clearN);
}

void BenchmarkInsertPresize(runner::BenchContext& b) {
  while (b.KeepRunning()) mapSink = InsertPresize(clearN);
}

void BenchmarkLookup(runner::BenchContext& b) {
  while (b.KeepRunning()) intSink = LookupSum(bigMap, keys);
}

}  // namespace korvid
