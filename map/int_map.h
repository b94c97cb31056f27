// IntMap: the lab's hash map from signed 64-bit keys to signed 64-bit values.
//
//   Set(k, v)   insert, or overwrite the value of k
//   Get(k)      the value of k; an absent key reads 0 and is not inserted
//   Clear()     removes every entry at once and keeps all storage
//   for (auto [key, value] : map)   a walk from a random start, every entry once
//
// The implementation is IntTable (int_table.h) with the MixHash key hash.
#pragma once

#include <cstdint>

#include "map/int_table.h"
#include "map/mix_hash.h"

namespace korvid {

class IntMap : public map_internal::IntTable<MixHash> {
 public:
  using Entry = map_internal::WalkEntry;
  using Iterator = map_internal::WalkIterator;

  // Empty, with no storage; grows as entries arrive.
  IntMap() noexcept = default;
  // Room for size_hint entries: that many Sets cause no growth. Negative counts as 0.
  explicit IntMap(std::int64_t size_hint) : IntTable(size_hint) {}
};

}  // namespace korvid
