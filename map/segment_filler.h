// Fills an empty segment with keys that arrive in ascending (cyclic) order of
// home slot, as they do when read out of another segment starting after a
// gap (Segment::GroupAfterAGap). Each key goes to the next free slot of the
// current run of filled slots, or starts a new run at its home, so the filler
// never reads the control bytes it has just written: a 16-byte group load
// right after a one-byte store to the same group cannot be forwarded from the
// store and stalls, which made rehashing twice as slow.
//
// Positions are kept relative to `first`, the home slot the order starts at:
//
//   relative  0 ........ run_start ====filled==== cursor ......... slot_count
//   a key whose home lies in [run_start, cursor] goes to cursor; one whose
//   home lies beyond cursor starts a new run there; one whose home lies before
//   run_start (rare: reordered within a full run) is placed by ordinary probing.
#pragma once

#include <cstdint>

#include "map/control_bytes.h"
#include "map/segment.h"

namespace korvid::map_internal {

class SegmentFiller {
 public:
  // `first_group`: the home group of the first key to arrive.
  SegmentFiller(Segment* segment, std::uint32_t first_group)
      : segment_(segment),
        groups_(segment->groups()),
        slot_count_(segment->slot_count()),
        first_(first_group * Segment::kSlots),
        cursor_group_(first_group) {}

  void Add(std::int64_t key, std::int64_t value, std::uint64_t hash) {
    const std::uint32_t home_group = segment_->HomeGroup(hash);
    const std::uint32_t home = home_group * Segment::kSlots;
    const std::uint32_t relative_home =
        home >= first_ ? home - first_ : home + slot_count_ - first_;
    if (relative_home > cursor_) {
      run_start_ = cursor_ = relative_home;
      cursor_group_ = home_group;
      cursor_lane_ = 0;
    }
    if (relative_home >= run_start_ && cursor_ < slot_count_) {
      // Every slot from the home up to cursor is filled: the groups before
      // the cursor's are full, and count the key as passing them.
      segment_->Place(segment_->group(cursor_group_), cursor_lane_, TagOf(hash), key, value);
      if (cursor_group_ != home_group) [[unlikely]]
        segment_->CountPassed(home_group, cursor_group_);
      Advance();
      return;
    }
    // A probe from before run_start ends in a hole before it or at cursor.
    const std::uint32_t placed = segment_->InsertNew(key, value, hash);
    if (Relative(placed) == cursor_) Advance();
  }

 private:
  // The cursor moves one slot on; its group and lane follow without a division.
  void Advance() {
    ++cursor_;
    if (++cursor_lane_ == Segment::kSlots) {
      cursor_lane_ = 0;
      cursor_group_ = cursor_group_ + 1 == groups_ ? 0 : cursor_group_ + 1;
    }
  }
  std::uint32_t Relative(std::uint32_t slot) const {
    return slot >= first_ ? slot - first_ : slot + slot_count_ - first_;
  }

  Segment* segment_;
  std::uint32_t groups_;
  std::uint32_t slot_count_;
  std::uint32_t first_;
  std::uint32_t run_start_ = 0;  // relative; [run_start_, cursor_) are all filled
  std::uint32_t cursor_ = 0;     // relative; the first slot after the run, empty
  std::uint32_t cursor_group_;   // the cursor's physical group and lane
  std::uint32_t cursor_lane_ = 0;
};

}  // namespace korvid::map_internal
