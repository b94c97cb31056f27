// The keys one cell of the sweep (a key set at one size) works with, made
// once and shared by every map and round, so that all of them see the same
// keys in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/field/key_sets.h"

namespace korvid::field {

struct CellKeys {
  const KeySet* set = nullptr;
  std::int64_t entries = 0;
  std::vector<std::int64_t> present;      // key(0 .. entries - 1), in insert order
  std::vector<std::int64_t> hits;         // present keys in random order
  std::vector<std::int64_t> misses;       // keys of the set that are never inserted
  std::vector<std::int64_t> erase_order;  // 90% of the present keys, in random order
  std::int64_t lookups = 0;               // lookups per measurement
  bool churn = false;                     // whether churn runs in this cell
};

// Lookups number `entries`, but at least 2^14 (so that a small map's are
// not too few to time) and at most `max_lookups`. Crafted sets need
// entries + lookups keys; the others take misses from far past the keys
// churn inserts (10 times the size). The order of hits and erasures is
// random but fixed, so that counts repeat.
CellKeys MakeCellKeys(const KeySet& set, std::int64_t entries, std::int64_t max_lookups,
                      bool churn);

// How many keys a crafted set needs for `entries` and the lookups.
std::int64_t CraftedKeysNeeded(std::int64_t entries, std::int64_t max_lookups);

// `count` of `keys` (all of them if there are fewer), drawn at random in a
// random order fixed by `seed`, so that counts repeat.
std::vector<std::int64_t> RandomSample(std::vector<std::int64_t> keys, std::size_t count,
                                       std::uint64_t seed);

}  // namespace korvid::field
