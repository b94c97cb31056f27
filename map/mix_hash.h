// The key hashes: a 64x64->128-bit multiply by an odd multiplier, folded by
// xor of the two halves. Every input bit reaches the middle and high output
// bits, so sequential keys, keys with a common stride and keys that differ
// only in their high bits all spread over segments, groups and tags.
//
// MixHash multiplies by a public constant: the same hash in every process,
// for tests and for choosing keys. SecretMixHash, IntMap's hash, multiplies by
// a multiplier each map draws for itself (hash_multiplier.h): with a public
// multiplier, keys can be crafted whose hashes share their top bits, which
// puts them all in one run of groups and makes inserting them quadratic.
#pragma once

#include <cstdint>

#include "map/hash_multiplier.h"

namespace korvid {

__extension__ typedef unsigned __int128 UInt128;

inline constexpr std::uint64_t MixBits(std::uint64_t bits, std::uint64_t multiplier) {
  const UInt128 product = static_cast<UInt128>(bits) * multiplier;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

struct MixHash {
  std::uint64_t operator()(std::int64_t key) const {
    return MixBits(static_cast<std::uint64_t>(key), map_internal::kPublicHashMultiplier);
  }
};

class SecretMixHash {
 public:
  // A multiplier drawn for this hash alone.
  SecretMixHash() noexcept : multiplier_(map_internal::DrawHashMultiplier()) {}
  // A chosen multiplier, for tests and tools that craft keys against it.
  // REQUIRES: odd.
  explicit constexpr SecretMixHash(std::uint64_t multiplier) : multiplier_(multiplier) {}

  std::uint64_t operator()(std::int64_t key) const {
    return MixBits(static_cast<std::uint64_t>(key), multiplier_);
  }
  std::uint64_t multiplier() const { return multiplier_; }

 private:
  std::uint64_t multiplier_;
};

}  // namespace korvid
