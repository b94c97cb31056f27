// The field's workloads, written once over a field adapter
// (field_adapters.h) and a meter, so that the sweep times them, callgrind
// counts them and the lab's runner counts them for the count gate, all from
// the same loops.
//
// A meter has Resume() and Pause(); every workload is entered with its meter
// paused, measures only the operations themselves and leaves it paused.
// Workloads are indexed by operation: `ops` operations are done whatever the
// map's size, and the set-up a workload needs again when its keys run out
// (a new empty map, a refill) happens with the meter paused. One operation
// is one insert, one lookup, one erase, one entry visited by a walk, or one
// insert and one erase of churn.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bench/field/key_sets.h"

namespace korvid::field {

// Keeps a computed value alive, so that the loop that made it is not dropped.
inline void KeepValue(std::int64_t value) { asm volatile("" : : "r,m"(value) : "memory"); }

// Builds the map in `slot` from empty with `keys`, over and over until `ops`
// inserts are done, with a size hint of the key count or none. The previous
// map is destroyed with the meter paused; making the new one (and its
// hinted storage) is measured.
template <class A, class Meter>
void Insert(std::optional<typename A::Map>& slot, std::span<const std::int64_t> keys,
            std::int64_t ops, bool hinted, Meter& meter) {
  const auto n = static_cast<std::int64_t>(keys.size());
  for (std::int64_t done = 0; done < ops;) {
    slot.reset();
    const std::int64_t count = std::min(n, ops - done);
    meter.Resume();
    A::Emplace(slot, hinted ? n : 0);
    typename A::Map& map = *slot;
    for (std::int64_t i = 0; i < count; ++i) A::Set(map, keys[static_cast<std::size_t>(i)], i);
    meter.Pause();
    done += count;
  }
}

// `ops` lookups of `keys` in their order, round and round.
template <class A, class Meter>
void Lookup(const typename A::Map& map, std::span<const std::int64_t> keys, std::int64_t ops,
            Meter& meter) {
  std::int64_t sum = 0;
  meter.Resume();
  for (std::int64_t done = 0; done < ops;) {
    const auto count =
        static_cast<std::size_t>(std::min(static_cast<std::int64_t>(keys.size()), ops - done));
    for (std::size_t i = 0; i < count; ++i) sum += A::Get(map, keys[i]);
    done += static_cast<std::int64_t>(count);
  }
  meter.Pause();
  KeepValue(sum);
}

// `ops` entries visited by walks of the whole map, one after another.
template <class A, class Meter>
void Walk(const typename A::Map& map, std::int64_t ops, Meter& meter) {
  std::int64_t sum = 0;
  meter.Resume();
  for (std::int64_t done = 0; done < ops;) {
    std::int64_t visited = 0;
    sum += A::WalkSum(map, ops - done, visited);
    if (visited == 0) break;
    done += visited;
  }
  meter.Pause();
  KeepValue(sum);
}

// Erases `order` (keys of the full map) one by one; when they run out before
// `ops` erasures, the map is filled again with `present`, meter paused.
// REQUIRES: A::kHasErase, and `map` holds every key of `present`.
template <class A, class Meter>
void Erase(typename A::Map& map, std::span<const std::int64_t> present,
           std::span<const std::int64_t> order, std::int64_t ops, Meter& meter) {
  for (std::int64_t done = 0; done < ops;) {
    if (done > 0) {
      for (std::size_t i = 0; i < present.size(); ++i)
        A::Set(map, present[i], static_cast<std::int64_t>(i));
    }
    const auto count =
        static_cast<std::size_t>(std::min(static_cast<std::int64_t>(order.size()), ops - done));
    meter.Resume();
    for (std::size_t i = 0; i < count; ++i) A::Erase(map, order[i]);
    meter.Pause();
    done += static_cast<std::int64_t>(count);
  }
}

// Churn at a steady size: each operation inserts the stream's next key and
// erases the oldest one still in the map. `oldest` holds the map's keys in
// the order they went in and is the ring the erased keys are taken from;
// `next` is the stream index of the next new key; both carry on across calls.
// New keys are drawn from the stream in batches, meter paused.
template <class A, class Meter>
void Churn(typename A::Map& map, std::vector<std::int64_t>& oldest, std::size_t& ring_position,
           const KeySet& keys, std::int64_t& next, std::int64_t ops, Meter& meter) {
  constexpr std::int64_t kBatch = 4096;
  for (std::int64_t done = 0; done < ops;) {
    const std::int64_t count = std::min(kBatch, ops - done);
    const std::vector<std::int64_t> fresh = keys.Keys(next, count);
    meter.Resume();
    for (std::int64_t i = 0; i < count; ++i) {
      const std::int64_t key = fresh[static_cast<std::size_t>(i)];
      A::Set(map, key, i);
      A::Erase(map, oldest[ring_position]);
      oldest[ring_position] = key;
      if (++ring_position == oldest.size()) ring_position = 0;
    }
    meter.Pause();
    next += count;
    done += count;
  }
}

}  // namespace korvid::field
