// The lab's map workloads: building, emptying, walking and reading IntMaps.
// Every workload is a free function without state of its own.
#pragma once

#include <cstdint>
#include <span>

#include "map/int_map.h"

namespace korvid {

// Entry count of the big map built by FilledMap (2 to the power 20).
inline constexpr std::int64_t N = 1 << 20;

// A map created without a size hint holding keys 0 .. N-1, each mapped to itself.
IntMap FilledMap();

// Removes every entry of m by one clear-all; m keeps its storage.
void DeleteAll(IntMap& m);

// Same effect as DeleteAll and also one clear-all: no entry is removed one
// key at a time. Benchmarked against a direct clear-all.
void DeleteLoop(IntMap& m);

// A map created without a hint, then keys 0 .. n-1 set to themselves in
// ascending order; n <= 0 gives an empty map.
IntMap InsertNoPresize(std::int64_t n);

// As InsertNoPresize, but the map is created with size hint n.
IntMap InsertPresize(std::int64_t n);

// Sum of m.Get(key) over keys in order, wrapping on overflow; absent keys add 0.
std::int64_t LookupSum(const IntMap& m, std::span<const std::int64_t> keys);

// Key of the first entry a fresh walk of m meets, or -1 for an empty map.
std::int64_t FirstKey(const IntMap& m);

}  // namespace korvid
