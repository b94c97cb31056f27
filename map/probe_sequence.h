// The order in which a segment's groups are visited for one hash: the home
// group first, then each following group, wrapping at the end.
//
// Linear steps keep the next group on the adjacent cache lines, which the
// hardware prefetcher already fetches; with no erasure and a load of at most
// 7/8 the runs of full groups stay short.
#pragma once

#include <cstdint>

namespace korvid::map_internal {

// Maps 32 hash bits onto [0, range) by a multiply instead of a division, so
// the group count need not be a power of two.
inline constexpr std::uint32_t ReduceToRange(std::uint32_t bits, std::uint32_t range) {
  return static_cast<std::uint32_t>((std::uint64_t{bits} * range) >> 32);
}

class ProbeSequence {
 public:
  // REQUIRES: groups > 0.
  constexpr ProbeSequence(std::uint64_t hash, std::uint32_t groups)
      : group_(ReduceToRange(static_cast<std::uint32_t>(hash >> kGroupBitsShift), groups)),
        groups_(groups) {}

  constexpr std::uint32_t group() const { return group_; }
  constexpr void Next() {
    ++group_;
    if (group_ == groups_) group_ = 0;
  }

  // The group position uses hash bits 8..39: above the tag bits and below the
  // bits that choose the segment.
  static constexpr int kGroupBitsShift = 8;

 private:
  std::uint32_t group_;
  std::uint32_t groups_;
};

}  // namespace korvid::map_internal
