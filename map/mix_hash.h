// The default key hash: a 64x64->128-bit multiply by an odd constant, folded
// by xor of the two halves. Every input bit reaches the middle and high output
// bits, so sequential keys, keys with a common stride and keys that differ only
// in their high bits all spread over segments, groups and tags.
#pragma once

#include <cstdint>

namespace korvid {

__extension__ typedef unsigned __int128 UInt128;

struct MixHash {
  std::uint64_t operator()(std::int64_t key) const {
    // 2^64 divided by the golden ratio: odd, and its bits have no short period.
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    const UInt128 product = static_cast<UInt128>(static_cast<std::uint64_t>(key)) * kMultiplier;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }
};

}  // namespace korvid
