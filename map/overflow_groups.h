// The groups of a segment that may hold keys whose home is an earlier group:
// those right after a full group, since a probe only passes full groups. A
// split notes them before it removes any key, so that re-placing the keys
// left behind reads only these groups instead of hashing every key again.
#pragma once

#include <cstdint>

#include "map/segment.h"

namespace korvid::map_internal {

class OverflowGroups {
 public:
  // Segments larger than full-size ones (rare) are not tracked: every group
  // counts as one that may hold such keys.
  explicit OverflowGroups(std::uint32_t groups)
      : groups_(groups), track_all_(groups > kTrackedGroups) {}

  // Group `group` is full.
  void MarkAfter(std::uint32_t group) {
    if (track_all_) return;
    const std::uint32_t next = group + 1 == groups_ ? 0 : group + 1;
    bits_[next / 64] |= std::uint64_t{1} << (next % 64);
  }

  bool MayHold(std::uint32_t group) const {
    return track_all_ || ((bits_[group / 64] >> (group % 64)) & 1) != 0;
  }

 private:
  static constexpr std::uint32_t kTrackedGroups = kSegmentGroups;

  std::uint64_t bits_[(kTrackedGroups + 63) / 64] = {};
  std::uint32_t groups_;
  bool track_all_;
};

}  // namespace korvid::map_internal
