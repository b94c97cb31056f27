// Places the keys of a segment that is splitting into its two halves: two
// new, empty segments of the same group count. Each key goes to the lowest
// empty slot of the first group from its home on that has one.
//
// The fill of every group is counted in a byte array beside the segments
// instead of being read back from the tags just written: a 16-byte tag
// load right after a one-byte store to the same group cannot be forwarded
// from the store and stalls. With the count, keys may arrive in any order,
// and a split reads the old segment's keys in slot order, where the keys of
// one group are bound for two neighbouring groups of a half, mixed.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "map/control_bytes.h"
#include "map/map_check.h"
#include "map/segment.h"

namespace korvid::map_internal {

class SplitFiller {
 public:
  // REQUIRES: both segments are empty and have the same group count.
  // Segments larger than full-size ones (rare) count their groups on the
  // heap; this may throw std::bad_alloc, before any key is placed.
  SplitFiller(Segment* low, Segment* high) : segments_{low, high}, groups_(low->groups()) {
    KORVID_MAP_CHECK(low->size() == 0 && high->size() == 0 && high->groups() == groups_);
    if (groups_ <= kSegmentGroups) {
      fill_[0] = local_fill_;
      fill_[1] = local_fill_ + kSegmentGroups;
      std::memset(local_fill_, 0, sizeof local_fill_);
    } else {
      heap_fill_ = std::make_unique<std::uint8_t[]>(2 * std::size_t{groups_});
      fill_[0] = heap_fill_.get();
      fill_[1] = heap_fill_.get() + groups_;
    }
  }
  SplitFiller(const SplitFiller&) = delete;
  SplitFiller& operator=(const SplitFiller&) = delete;

  // Places an entry in half `half` (0: low, 1: high), whose segment has room.
  void Add(std::uint32_t half, std::int64_t key, std::int64_t value, std::uint64_t hash) {
    Segment* segment = segments_[half];
    std::uint8_t* fill = fill_[half];
    std::uint32_t group = segment->HomeGroup(hash);
    // Only a full home sends a key on, counted in each group it passes;
    // with each half about two-fifths full after a split, that is rare.
    while (fill[group] == Segment::kSlots) [[unlikely]] {
        std::uint8_t& overflow = segment->group(group)->tags[kOverflowLane];
        if (overflow < kOverflowSaturated) ++overflow;
        group = group + 1 == groups_ ? 0 : group + 1;
      }
    segment->Place(segment->group(group), fill[group]++, TagOf(hash), key, value);
  }

 private:
  Segment* segments_[2];
  std::uint32_t groups_;
  std::uint8_t* fill_[2];
  std::uint8_t local_fill_[2 * kSegmentGroups];
  std::unique_ptr<std::uint8_t[]> heap_fill_;
};

}  // namespace korvid::map_internal
