// IntMap: the lab's hash map from signed 64-bit keys to signed 64-bit values.
//
//   Set(k, v)   insert, or overwrite the value of k
//   Get(k)      the value of k; an absent key reads 0 and is not inserted
//   Erase(k)    removes k; answers whether it was there
//   Clear()     removes every entry at once and keeps all storage
//   for (auto [key, value] : map)   a walk from a random start, every entry once
//
// The implementation is IntTable (int_table.h) with the SecretMixHash key
// hash: each map multiplies keys by a multiplier of its own, drawn from the
// system's random source, so that nobody who does not know it can choose
// keys that collide (under valgrind the multiplier is a fixed one, so that
// counted runs repeat exactly).
#pragma once

#include <cstdint>
#include <stdexcept>

#include "map/int_table.h"
#include "map/mix_hash.h"

namespace korvid {

class IntMap : public map_internal::IntTable<SecretMixHash> {
 public:
  using Entry = map_internal::WalkEntry;
  using Iterator = map_internal::WalkIterator;

  // Empty, with no storage; grows as entries arrive.
  IntMap() noexcept = default;
  // Room for size_hint entries: that many Sets cause no growth. Negative counts as 0.
  explicit IntMap(std::int64_t size_hint) : IntTable(size_hint) {}

  // For tests and for tools that craft keys against a known hash: a map
  // whose hash multiplier is `multiplier` instead of a secret one. An even
  // multiplier would lose a key bit: std::invalid_argument.
  static IntMap WithHashMultiplier(std::uint64_t multiplier, std::int64_t size_hint = 0) {
    if ((multiplier & 1) == 0) throw std::invalid_argument("IntMap hash multiplier must be odd");
    return IntMap(size_hint, SecretMixHash(multiplier));
  }
  // The multiplier of this map's hash, for the same tests and tools.
  std::uint64_t HashMultiplier() const { return hasher().multiplier(); }

 private:
  IntMap(std::int64_t size_hint, const SecretMixHash& hasher) : IntTable(size_hint, hasher) {}
};

}  // namespace korvid
