// The lab's workloads, written once over a map adapter (map_adapters.h), and
// the machine-limit reference for each. Sizes are the lab's: clear-all and the
// two builds use 100000 entries; lookups and the large build use 2^20.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "map/int_map.h"
#include "map/mix_hash.h"
#include "peak_live_bytes.h"
#include "platform/alloc_stats.h"

namespace korvid::bench {

inline constexpr std::int64_t kClearN = 100000;
inline constexpr std::int64_t kBigN = 1048576;
inline constexpr std::int64_t kLookupCount = 1000;

template <class Adapter>
void Fill(typename Adapter::Map& map, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) Adapter::Set(map, i, i);
}

// The lab's lookup keys: 1000 keys at stride 2^20 / 1000 = 1048.
inline std::vector<std::int64_t> LookupKeys() {
  std::vector<std::int64_t> keys(kLookupCount);
  for (std::int64_t i = 0; i < kLookupCount; ++i)
    keys[static_cast<std::size_t>(i)] = i * (kBigN / kLookupCount);
  return keys;
}

inline double Seconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

// Clear-all of a full 100000-entry map made with a hint of 100000. Only the
// clear is timed (manual time); the refill after it is not.
template <class Adapter>
void ClearAll(benchmark::State& state) {
  auto map = Adapter::Make(kClearN);
  Fill<Adapter>(map, kClearN);
  const std::uint64_t live_before = platform::ReadAllocStats().live_bytes;
  Adapter::ClearAll(map);
  const std::uint64_t live_after = platform::ReadAllocStats().live_bytes;
  // Keeping storage means keeping (nearly) every byte the full map held.
  state.counters["keeps_storage"] = live_after + (live_before / 10) >= live_before ? 1 : 0;
  Fill<Adapter>(map, kClearN);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Adapter::ClearAll(map);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(Seconds(stop - start));
    Fill<Adapter>(map, kClearN);
  }
}

// Clear-all and the refill after it, both timed: a clear that defers work
// to the next inserts (as IntMap's does) pays for it here.
template <class Adapter>
void ClearRefill(benchmark::State& state) {
  auto map = Adapter::Make(kClearN);
  Fill<Adapter>(map, kClearN);
  for (auto _ : state) {
    Adapter::ClearAll(map);
    Fill<Adapter>(map, kClearN);
    auto* kept = &map;
    benchmark::DoNotOptimize(kept);
  }
}

// Reference for clear-all: one memset of a bit per slot of IntMap's hinted
// 100000-entry map, the least metadata that can say which slots are empty.
inline void ClearAllReference(benchmark::State& state) {
  const IntMap sized(kClearN);
  const std::size_t slots = sized.Capacity() * 8 / 7;
  std::vector<unsigned char> bits(slots / 8);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::memset(bits.data(), 0, bits.size());
    benchmark::ClobberMemory();
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(Seconds(stop - start));
    std::memset(bits.data(), 0xFF, bits.size());  // filled again, as a refill would
  }
}

// Building an n-entry map with keys 0..n-1, with or without a hint. As in
// the lab, each new map replaces the previous one, whose release is timed too.
template <class Adapter>
void Build(benchmark::State& state, std::int64_t n, bool hinted) {
  auto sink = Adapter::Make(0);
  for (auto _ : state) {
    auto map = Adapter::Make(hinted ? n : 0);
    Fill<Adapter>(map, n);
    sink = std::move(map);
    auto* kept = &sink;
    benchmark::DoNotOptimize(kept);
    benchmark::ClobberMemory();
  }
}

struct Pair {
  std::int64_t key;
  std::int64_t value;
};

// Reference for a build: allocating room for n pairs and writing them in order.
inline void BuildReference(benchmark::State& state, std::int64_t n) {
  std::unique_ptr<Pair[]> sink;
  for (auto _ : state) {
    std::unique_ptr<Pair[]> pairs(new Pair[static_cast<std::size_t>(n)]);
    for (std::int64_t i = 0; i < n; ++i) pairs[static_cast<std::size_t>(i)] = Pair{i, i};
    benchmark::DoNotOptimize(pairs.get());
    sink = std::move(pairs);
  }
}

// The sum of 1000 lookups over a 2^20-entry map built without a hint.
template <class Adapter>
void Lookup(benchmark::State& state) {
  auto map = Adapter::Make(0);
  Fill<Adapter>(map, kBigN);
  const std::vector<std::int64_t> keys = LookupKeys();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const std::int64_t key : keys) sum += Adapter::Get(map, key);
    benchmark::DoNotOptimize(sum);
  }
}

// What the lookup reference reads: 2^20 pairs, and the places a hash would
// send the lab's keys among them.
struct LookupReferenceData {
  std::vector<Pair> pairs;
  std::vector<std::uint32_t> places;
};

inline LookupReferenceData MakeLookupReferenceData() {
  LookupReferenceData data;
  data.pairs.resize(static_cast<std::size_t>(kBigN));
  for (std::int64_t i = 0; i < kBigN; ++i) data.pairs[static_cast<std::size_t>(i)] = Pair{i, i};
  for (const std::int64_t key : LookupKeys()) {
    data.places.push_back(
        static_cast<std::uint32_t>(MixHash{}(key) % static_cast<std::uint64_t>(kBigN)));
  }
  return data;
}

// Reference for the lookups: 1000 independent loads of 16-byte pairs spread
// over 2^20 of them, at the places a hash would send the lab's keys.
inline void LookupReference(benchmark::State& state) {
  const auto [pairs, places] = MakeLookupReferenceData();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const std::uint32_t place : places) sum += pairs[place].value;
    benchmark::DoNotOptimize(sum);
  }
}

// Bytes held per entry by a 2^20-entry map built without a hint, and the
// highest live-heap reading while it was built, per entry. The highest of
// three builds counts, in case the watching thread was descheduled.
template <class Adapter>
void Memory(benchmark::State& state) {
  double held = 0;
  double peak = 0;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      const std::uint64_t base = platform::ReadAllocStats().live_bytes;
      PeakLiveBytes watch;
      {
        auto map = Adapter::Make(0);
        for (std::int64_t i = 0; i < kBigN; ++i) {
          Adapter::Set(map, i, i);
          watch.Sample();
        }
        held = static_cast<double>(platform::ReadAllocStats().live_bytes - base) / kBigN;
        peak = std::max(peak, static_cast<double>(watch.Stop() - base) / kBigN);
      }
    }
  }
  state.counters["bytes_per_entry"] = held;
  state.counters["peak_bytes_per_entry"] = peak;
}

}  // namespace korvid::bench
