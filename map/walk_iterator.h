// A walk over every entry of a map, once each, starting at a slot drawn at
// random for every walk and wrapping around the list of segments until it has
// met as many entries as the map holds, or has come back to its start. One
// may be abandoned after any entry.
//
// The walk keeps the full slots of its current group as a bit mask, so a
// step to the next entry of a group is a bit cleared and a bit found; only a
// group's first entry costs a tag compare.
//
// A change to the map's storage during a walk (growth, clear-all, a move)
// ends the walk at its next step: the walk compares the map's storage
// generation with the one it started on, so it never reads a segment that
// has been given back and never waits for entries that are gone. Entries
// erased during a walk are not met if the walk has not met them yet, and the
// walk still ends where it started; entries set during a walk without a
// change of storage may or may not be met.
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
    walk.start_segment_ = walk.segment_number_;
    walk.segment_ = segments[walk.segment_number_];
    const std::uint32_t slot =
        ReduceToRange(static_cast<std::uint32_t>(random >> 32), walk.segment_->slot_count());
    const std::uint32_t lanes_below = (std::uint32_t{1} << (slot % Segment::kSlots)) - 1;
    walk.group_index_ = slot / Segment::kSlots;
    // A segment emptied by clear-all and not written since holds only stale
    // tags: none of its groups is read.
    const bool live = !walk.segment_->cleared();
    walk.group_end_ = live ? walk.segment_->groups() : 0;
    walk.start_group_ = walk.group_index_;
    walk.closing_lanes_ = live ? lanes_below : 0;
    if (live) {
      walk.group_ = walk.segment_->group(walk.group_index_);
      walk.bits_ = FullSlots(walk.group_) & ~lanes_below;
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
        segment_count_(segment_count) {}

  static std::uint32_t FullSlots(const GroupStorage* group) {
    return Group(group->tags).MatchFull().Bits() & Segment::kSlotBits;
  }

  // Moves to the next group with a full slot, wrapping to the next segment;
  // ends the walk when it is back at its start. REQUIRES: bits_ == 0.
  void NextGroup() {
    for (;;) {
      while (++group_index_ < group_end_) {
        group_ = segment_->group(group_index_);
        bits_ = FullSlots(group_);
        if (bits_ != 0) return;
      }
      if (!NextStretch()) {
        remaining_ = 0;
        return;
      }
      if (bits_ != 0) return;
    }
  }

  // The next stretch of groups after the current one: the next segment's
  // groups; back at the start segment, its groups before the start group,
  // then the start group's slots before the start slot. False past those.
  bool NextStretch() {
    if (closing_) return false;
    if (wrapped_) {
      closing_ = true;
      group_index_ = group_end_ = start_group_;
      group_ = segment_->group(start_group_);
      bits_ = FullSlots(group_) & closing_lanes_;
      return true;
    }
    segment_number_ = segment_number_ + 1 == segment_count_ ? 0 : segment_number_ + 1;
    segment_ = segments_[segment_number_];
    group_index_ = static_cast<std::uint32_t>(-1);  // the loop's increment makes it 0
    const std::uint32_t groups = segment_->cleared() ? 0 : segment_->groups();
    if (segment_number_ == start_segment_) {
      wrapped_ = true;
      group_end_ = groups == 0 ? 0 : start_group_;
    } else {
      group_end_ = groups;
    }
    return true;
  }

  const GroupStorage* group_ = nullptr;
  std::uint32_t bits_ = 0;  // the current group's full slots not yet met
  std::uint32_t group_index_ = 0;
  std::uint32_t group_end_ = 0;
  std::int64_t remaining_ = 0;
  const std::uint64_t* generation_ = nullptr;
  std::uint64_t started_on_ = 0;
  const Segment* segment_ = nullptr;
  Segment* const* segments_ = nullptr;
  std::uint32_t segment_count_ = 0;
  std::uint32_t segment_number_ = 0;
  std::uint32_t start_segment_ = 0;
  std::uint32_t start_group_ = 0;
  std::uint32_t closing_lanes_ = 0;  // the start group's slots before the start slot
  bool wrapped_ = false;
  bool closing_ = false;
};

}  // namespace korvid::map_internal
