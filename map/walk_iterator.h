// A walk over every entry of a map, once each, starting at a slot drawn at
// random for every walk. It visits the segments in turn from a random one,
// and each segment's groups backwards, wrapping, from an anchor: a group that
// no key passed over (its overflow count is 0). In the first segment the
// anchor is the first such group from a random slot on, and the walk starts
// at that slot's lane of it, wrapping round the group's lanes. One may be
// abandoned after any entry.
//
// The walk keeps the full slots of its current group as a bit mask, so a
// step to the next entry of a group is a bit cleared and a bit found; only a
// group's first entry costs a tag compare.
//
// Erasing the entry just met is safe: the walk goes on and meets every other
// entry once. An erase may move a key back towards its home group
// (Segment::FillHole), from a later group of a run of passed-over groups
// into the hole; walking backwards, the walk has met the later group
// already, and no run crosses an anchor. Erasing other entries during a
// walk may make it miss or repeat a moved key. A change to the map's storage
// during a walk (growth, clear-all, a move) ends the walk at its next step:
// the walk compares the map's storage generation with the one it started on,
// so it never reads a segment that has been given back. Entries set during a
// walk without such a change may or may not be met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "map/probe_sequence.h"
#include "map/segment.h"
#include "map/walk_random.h"

namespace korvid::map_internal {

struct WalkEntry {
  std::int64_t key;
  std::int64_t value;
};

class WalkIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = WalkEntry;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = WalkEntry;

  // The end of every walk.
  WalkIterator() = default;

  // A walk over `segments`, which together hold `size` entries, starting at a
  // random slot; `generation` is the map's storage generation, which changes
  // whenever `segments` may.
  static WalkIterator Start(const std::vector<Segment*>& segments, std::int64_t size,
                            const std::uint64_t* generation) {
    if (size == 0) return WalkIterator();
    const std::uint64_t random = NextWalkRandom();
    const auto segment_count = static_cast<std::uint32_t>(segments.size());
    WalkIterator walk(segments.data(), segment_count, size, generation);
    // Independent halves of one draw choose the segment and the slot in it.
    walk.segment_number_ = ReduceToRange(static_cast<std::uint32_t>(random), segment_count);
    const Segment* segment = segments[walk.segment_number_];
    const std::uint32_t slot =
        ReduceToRange(static_cast<std::uint32_t>(random >> 32), segment->slot_count());
    walk.EnterSegment(segment, slot / Segment::kSlots);
    if (walk.group_ != nullptr) {
      // The anchor group's lanes from the slot's on now, the others last.
      const std::uint32_t lanes_below = (std::uint32_t{1} << (slot % Segment::kSlots)) - 1;
      walk.bits_ &= ~lanes_below;
      walk.anchor_lanes_left_ = lanes_below;
    }
    if (walk.bits_ == 0) walk.NextGroup();
    return walk;
  }

  WalkEntry operator*() const {
    const Slot& slot = group_->slots[static_cast<std::uint32_t>(__builtin_ctz(bits_))];
    return WalkEntry{slot.key, slot.value};
  }

  WalkIterator& operator++() {
    if (*generation_ != started_on_) {
      remaining_ = 0;
      return *this;
    }
    if (--remaining_ > 0) {
      // No need to read the tags again: erasing the entry just met empties
      // its own lane, and a key an erase moves lands in an empty lane of
      // this group or of a group the walk has met.
      bits_ &= bits_ - 1;
      if (bits_ == 0) NextGroup();
    }
    return *this;
  }
  void operator++(int) { ++*this; }

  // Walks compare by the number of entries they have left, which is what
  // tells a walk from its end.
  bool operator==(const WalkIterator& other) const { return remaining_ == other.remaining_; }

 private:
  WalkIterator(Segment* const* segments, std::uint32_t segment_count, std::int64_t size,
               const std::uint64_t* generation)
      : remaining_(size),
        generation_(generation),
        started_on_(*generation),
        segments_(segments),
        segment_count_(segment_count),
        segments_left_(segment_count) {}

  static std::uint32_t FullSlots(const GroupStorage* group) {
    return Group(group->tags).MatchFull().Bits() & Segment::kSlotBits;
  }

  // Makes `segment` the current one, at the first group from `from` on that
  // no key passed over (any group, if every one was: possible only when
  // counts saturate). A segment emptied by clear-all and not written since
  // holds only stale tags: none of its groups is read.
  void EnterSegment(const Segment* segment, std::uint32_t from) {
    segment_ = segment;
    group_ = nullptr;
    bits_ = 0;
    groups_left_ = 0;
    if (segment->cleared()) return;
    const std::uint32_t groups = segment->groups();
    group_index_ = from;
    for (std::uint32_t step = 0; step < groups; ++step) {
      if (Segment::Overflow(segment->group(group_index_)) == 0) break;
      group_index_ = group_index_ + 1 == groups ? 0 : group_index_ + 1;
    }
    last_group_ = groups - 1;
    groups_left_ = groups - 1;
    group_ = segment->group(group_index_);
    bits_ = FullSlots(group_);
  }

  // Moves to the next group with a full slot: the anchor's remaining lanes,
  // then the groups before it, wrapping, then the next segment; ends the
  // walk after the last segment. REQUIRES: bits_ == 0.
  void NextGroup() {
    for (;;) {
      if (anchor_lanes_left_ != 0) {
        bits_ = FullSlots(group_) & anchor_lanes_left_;
        anchor_lanes_left_ = 0;
        if (bits_ != 0) return;
      }
      while (groups_left_ > 0) {
        --groups_left_;
        group_index_ = group_index_ == 0 ? last_group_ : group_index_ - 1;
        group_ = segment_->group(group_index_);
        bits_ = FullSlots(group_);
        if (bits_ != 0) return;
      }
      if (--segments_left_ == 0) {
        remaining_ = 0;
        return;
      }
      segment_number_ = segment_number_ + 1 == segment_count_ ? 0 : segment_number_ + 1;
      EnterSegment(segments_[segment_number_], 0);
      if (bits_ != 0) return;
    }
  }

  const GroupStorage* group_ = nullptr;
  std::uint32_t bits_ = 0;  // the current group's full slots not yet met
  std::int64_t remaining_ = 0;
  const std::uint64_t* generation_ = nullptr;
  std::uint64_t started_on_ = 0;
  const Segment* segment_ = nullptr;
  std::uint32_t group_index_ = 0;
  std::uint32_t groups_left_ = 0;  // groups of the segment still to visit
  std::uint32_t last_group_ = 0;
  std::uint32_t anchor_lanes_left_ = 0;  // the first group's lanes below the start
  Segment* const* segments_ = nullptr;
  std::uint32_t segment_count_ = 0;
  std::uint32_t segment_number_ = 0;
  std::uint32_t segments_left_ = 0;  // the current one included
};

}  // namespace korvid::map_internal
