// The order in which a segment's groups are visited for one hash: the home
// group first, then each following group, wrapping at the end.
//
// Linear steps keep the next group on the adjacent cache lines, which the
// hardware prefetcher already fetches; at a load of at most 7/8, and with
// erasures filling their holes from further on (Segment::FillHole), the runs
// of full groups stay short.
#pragma once

#include <cstdint>

#include "map/map_check.h"

namespace korvid::map_internal {

__extension__ typedef unsigned __int128 ProbeUInt128;

// Maps 32 random bits onto [0, range) by a multiply instead of a division.
inline constexpr std::uint32_t ReduceToRange(std::uint32_t bits, std::uint32_t range) {
  return static_cast<std::uint32_t>((std::uint64_t{bits} * range) >> 32);
}

// The high word of hash * scale: the hash read as a fraction of 1, scaled.
// The home group comes from the hash's top bits, which the multiplying hash
// spreads best; the mapping keeps the order of the hashes, which is what lets
// a segment grow without reshuffling its homes. The directory uses the low
// bits above the tag and the tag bits 4..11, so the three are independent.
inline constexpr std::uint64_t ScaleHash(std::uint64_t hash, std::uint64_t scale) {
  return static_cast<std::uint64_t>((static_cast<ProbeUInt128>(hash) * scale) >> 64);
}

class ProbeSequence {
 public:
  // REQUIRES: groups > 0.
  ProbeSequence(std::uint64_t hash, std::uint32_t groups)
      : group_(static_cast<std::uint32_t>(ScaleHash(hash, groups))), groups_(groups) {
    KORVID_MAP_CHECK(groups > 0);
  }

  std::uint32_t group() const { return group_; }
  void Next() {
    ++group_;
    if (group_ == groups_) group_ = 0;
  }

 private:
  std::uint32_t group_;
  std::uint32_t groups_;
};

}  // namespace korvid::map_internal
