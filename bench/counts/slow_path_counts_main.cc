// The map's lookup slow path as benchmarks of the lab's runner, for
// scripts/count and the count gate: a map filled to the load at which its
// segments grow, so that many home groups are full, read with keys that are
// absent (a full home group sends the probe on) and keys that are present
// but were placed outside their home group. The lab's lookups and the map
// comparison's find nearly every key in its home group and never leave the
// inline path.
//
// Each benchmark pauses the clock before it returns, so that the map's
// teardown is not counted.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "map/int_map.h"
#include "runner/bench/bench_context.h"
#include "runner/core/entries.h"
#include "runner/run_sequence.h"

namespace {

constexpr std::int64_t kLookups = 4096;

// Keys spread over the whole 64-bit range by an odd multiplier, so that the
// absent keys (odd multiples) never equal a present one (even multiples).
std::int64_t PresentKey(std::int64_t i) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(2 * i) * 0x9E3779B97F4A7C15ull);
}
std::int64_t AbsentKey(std::int64_t i) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(2 * i + 1) * 0x9E3779B97F4A7C15ull);
}

// The most keys a map presized for 100000 holds before it first grows: at
// that load a home group is full often enough for every lookup batch to
// take the slow path hundreds of times.
std::int64_t CrowdedSize() {
  korvid::IntMap probe(100000);
  const std::size_t capacity = probe.Capacity();
  std::int64_t n = 0;
  while (probe.Capacity() == capacity) probe.Set(PresentKey(n++), 1);
  return n - 1;
}

struct Crowded {
  korvid::IntMap map{100000};
  std::int64_t size = 0;
  Crowded() : size(CrowdedSize()) {
    for (std::int64_t i = 0; i < size; ++i) map.Set(PresentKey(i), i + 1);
  }
};

// kLookups keys absent from the crowded map.
void BenchmarkLookupSlowMisses_IntMap(runner::BenchContext& b) {
  Crowded crowded;
  std::vector<std::int64_t> keys;
  for (std::int64_t i = 0; i < kLookups; ++i) keys.push_back(AbsentKey(i));
  b.RestartClock();
  std::int64_t sum = 0;
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    for (const std::int64_t key : keys) sum += crowded.map.Get(key);
  }
  b.PauseClock();
  if (sum != 0) b.AbortTest("absent keys read %d", static_cast<int>(sum));
}

// kLookups present keys, the last ones inserted: the groups were fullest
// when they arrived, so many of them live outside their home group.
void BenchmarkLookupSlowHits_IntMap(runner::BenchContext& b) {
  Crowded crowded;
  std::vector<std::int64_t> keys;
  for (std::int64_t i = 0; i < kLookups; ++i) keys.push_back(PresentKey(crowded.size - 1 - i));
  b.RestartClock();
  std::int64_t sum = 0;
  for (std::int64_t n = 0; n < b.IterationCount(); ++n) {
    for (const std::int64_t key : keys) sum += crowded.map.Get(key);
  }
  b.PauseClock();
  if (sum == 0) b.AbortTest("present keys read 0");
}

const std::vector<runner::BenchEntry> benchmarks = {
    {"BenchmarkLookupSlowMisses_IntMap", BenchmarkLookupSlowMisses_IntMap},
    {"BenchmarkLookupSlowHits_IntMap", BenchmarkLookupSlowHits_IntMap},
};

}  // namespace

int main(int argc, char** argv) {
  runner::TestRunner runner({}, benchmarks, {}, {}, "vesk/korvid/slowpathcounts");
  std::exit(runner.Run(argc, argv));
}
