// The compared maps (bench/maps/map_adapters.h) with what the field's
// workloads need beyond the lab's: erasure where a map has it, its capacity
// (to find its growth points) and a walk. Erasure is found at compile time,
// so a map that gains it is measured with it from its next build on.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "bench/maps/map_adapters.h"

namespace korvid::field {

template <class Map>
concept ErasesByMember = requires(Map& map, std::int64_t key) {
  map.Erase(key);
};
template <class Map>
concept ErasesLikeStd = requires(Map& map, std::int64_t key) {
  map.erase(key);
};

template <class Base>
struct FieldAdapter : Base {
  using Map = typename Base::Map;
  static constexpr bool kHasErase = ErasesByMember<Map> || ErasesLikeStd<Map>;

  // Makes the map in place: a map without a move constructor would be
  // copied from a returned one, and a copy keeps no size hint.
  static void Emplace(std::optional<Map>& slot, std::int64_t hint) {
    slot.emplace(Base::Make(hint));
  }

  // REQUIRES: kHasErase.
  static void Erase(Map& map, std::int64_t key) {
    if constexpr (ErasesByMember<Map>) {
      map.Erase(key);
    } else if constexpr (ErasesLikeStd<Map>) {
      map.erase(key);
    }
  }

  // A figure that changes exactly when the map grows. IntMap's capacity is
  // summed over its segments, too slow to read after every insert; past its
  // first segment it grows by splitting one, so its segment count serves.
  static std::size_t GrowthMark(const Map& map) {
    if constexpr (requires { map.SegmentCount(); }) {
      return map.SegmentCount() == 1 ? map.Capacity() : map.SegmentCount() << 40;
    } else {
      return map.bucket_count();
    }
  }

  // The sum of the values of up to `limit` entries, in the map's walk order;
  // `visited` is set to how many were seen.
  static std::int64_t WalkSum(const Map& map, std::int64_t limit, std::int64_t& visited) {
    std::int64_t sum = 0;
    std::int64_t seen = 0;
    for (const auto& [key, value] : map) {
      sum += value;
      if (++seen == limit) break;
    }
    visited = seen;
    return sum;
  }
};

using IntMapField = FieldAdapter<bench::IntMapAdapter>;
using AbslField = FieldAdapter<bench::AbslAdapter>;
using BoostField = FieldAdapter<bench::BoostAdapter>;
using StdField = FieldAdapter<bench::StdAdapter>;

// dense_hash_map erases only after it is given a key to mark erased slots
// with; the next-lowest key, which no key set makes.
struct DenseField : FieldAdapter<bench::DenseAdapter> {
  static void Emplace(std::optional<Map>& slot, std::int64_t hint) {
    slot.emplace(hint > 0 ? static_cast<std::size_t>(hint) : 0);
    slot->set_empty_key(std::numeric_limits<std::int64_t>::min());
    slot->set_deleted_key(std::numeric_limits<std::int64_t>::min() + 1);
  }
};

}  // namespace korvid::field
