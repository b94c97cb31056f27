// One map through one cell of the sweep: every workload it supports, in a
// fixed order on the same map (the build is the lookups' and the walk's map;
// erasure leaves the map the sparse walk visits; churn starts from the
// hinted build, and the lookups before and after it are on that one map, so
// that after over before is churn's own drift). A session supplies the
// meter for each workload and takes its result, so the same run is timed,
// or counted under callgrind.
//
// Workload names (kWorkloads) and what one operation is:
//   insert, insert_hint        one insert into a map built from empty
//   hit, miss                  one lookup of a present / absent key
//   walk                       one entry visited by a full walk
//   erase                      one erase, in random order, down to 10%
//   walk_after_erase           one entry visited, after that erasure
//   hit_before_churn, miss_before_churn
//                              as hit and miss, on the hinted build
//   churn                      one insert of a new key and one erase of the
//                              oldest, 10 times the size in all
//   hit_after_churn, miss_after_churn   as hit and miss, after churn
//   bytes_held, bytes_peak     bytes per entry (a separate, untimed build)
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/field/cell_keys.h"
#include "bench/field/field_workloads.h"
#include "platform/alloc_stats.h"

namespace korvid::field {

inline constexpr std::array<std::string_view, 14> kWorkloads = {"insert",
                                                                "insert_hint",
                                                                "hit",
                                                                "miss",
                                                                "walk",
                                                                "erase",
                                                                "walk_after_erase",
                                                                "hit_before_churn",
                                                                "miss_before_churn",
                                                                "churn",
                                                                "hit_after_churn",
                                                                "miss_after_churn",
                                                                "bytes_held",
                                                                "bytes_peak"};

// The workloads that erase, and the lookups before churn, which are there
// only to be set against those after it; a map without erasure has none.
inline bool NeedsErase(std::string_view workload) {
  return workload == "erase" || workload == "walk_after_erase" || workload.ends_with("churn");
}

// Churn runs this many operations per entry.
inline constexpr std::int64_t kChurnFactor = 10;

template <class A, class Session>
void RunCell(const CellKeys& keys, Session& session) {
  const std::int64_t n = keys.entries;
  std::optional<typename A::Map> slot;
  Insert<A>(slot, keys.present, n, false, session.Start("insert"));
  session.Finish("insert", n);
  Lookup<A>(*slot, keys.hits, keys.lookups, session.Start("hit"));
  session.Finish("hit", keys.lookups);
  if (!keys.misses.empty()) {
    Lookup<A>(*slot, keys.misses, keys.lookups, session.Start("miss"));
    session.Finish("miss", keys.lookups);
  }
  Walk<A>(*slot, n, session.Start("walk"));
  session.Finish("walk", n);
  if constexpr (A::kHasErase) {
    const auto erased = static_cast<std::int64_t>(keys.erase_order.size());
    Erase<A>(*slot, keys.present, keys.erase_order, erased, session.Start("erase"));
    session.Finish("erase", erased);
    Walk<A>(*slot, n - erased, session.Start("walk_after_erase"));
    session.Finish("walk_after_erase", n - erased);
  }
  Insert<A>(slot, keys.present, n, true, session.Start("insert_hint"));
  session.Finish("insert_hint", n);
  if constexpr (A::kHasErase) {
    if (keys.churn) {
      // The same misses before and after; the hits, a sample as large of
      // the keys present at the time.
      Lookup<A>(*slot, keys.hits, keys.lookups, session.Start("hit_before_churn"));
      session.Finish("hit_before_churn", keys.lookups);
      if (!keys.misses.empty()) {
        Lookup<A>(*slot, keys.misses, keys.lookups, session.Start("miss_before_churn"));
        session.Finish("miss_before_churn", keys.lookups);
      }
      std::vector<std::int64_t> oldest = keys.present;
      std::size_t ring_position = 0;
      std::int64_t next = n;
      Churn<A>(*slot, oldest, ring_position, *keys.set, next, kChurnFactor * n,
               session.Start("churn"));
      session.Finish("churn", kChurnFactor * n);
      const std::vector<std::int64_t> hits_after =
          RandomSample(std::move(oldest), keys.hits.size(), static_cast<std::uint64_t>(n));
      Lookup<A>(*slot, hits_after, keys.lookups, session.Start("hit_after_churn"));
      session.Finish("hit_after_churn", keys.lookups);
      if (!keys.misses.empty()) {
        Lookup<A>(*slot, keys.misses, keys.lookups, session.Start("miss_after_churn"));
        session.Finish("miss_after_churn", keys.lookups);
      }
    }
  }
}

struct MemoryPerEntry {
  double held = 0;
  double peak = 0;
};

// Bytes held per entry after a build from empty, and the most held at any
// moment of it. An insert's own peak (old and new storage both held while
// the map grows) is the live bytes before it plus what it allocated, since
// the maps allocate their new storage before they release the old.
template <class A>
MemoryPerEntry MeasureMemory(const std::vector<std::int64_t>& present) {
  const platform::AllocStats base = platform::ReadAllocStats();
  std::uint64_t peak = base.live_bytes;
  MemoryPerEntry result;
  {
    std::optional<typename A::Map> slot;
    A::Emplace(slot, 0);
    for (std::size_t i = 0; i < present.size(); ++i) {
      const platform::AllocStats before = platform::ReadAllocStats();
      A::Set(*slot, present[i], static_cast<std::int64_t>(i));
      const platform::AllocStats after = platform::ReadAllocStats();
      peak = std::max(peak, before.live_bytes + (after.allocated_bytes - before.allocated_bytes));
    }
    const auto entries = static_cast<double>(present.size());
    result.held =
        static_cast<double>(platform::ReadAllocStats().live_bytes - base.live_bytes) / entries;
    result.peak = static_cast<double>(peak - base.live_bytes) / entries;
  }
  return result;
}

// The sizes at which the map is full: inserting one more key of `set` grows it.
template <class A>
std::vector<std::int64_t> FindGrowthSizes(const KeySet& set, std::int64_t max_size) {
  std::vector<std::int64_t> sizes;
  std::optional<typename A::Map> slot;
  A::Emplace(slot, 0);
  std::size_t mark = A::GrowthMark(*slot);
  for (std::int64_t i = 0; i < max_size; ++i) {
    A::Set(*slot, set.Key(i), i);
    const std::size_t now = A::GrowthMark(*slot);
    if (now != mark && i > 0) sizes.push_back(i);
    mark = now;
  }
  return sizes;
}

}  // namespace korvid::field
