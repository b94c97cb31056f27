// A walk over every entry of a map, once each, starting at a slot drawn at
// random for every walk and wrapping around the list of segments until it has
// met as many entries as the map holds. One may be abandoned after any entry.
//
// A change to the map's storage during a walk (growth, clear-all, a move)
// ends the walk at its next step: the walk compares the map's storage
// generation with the one it started on, so it never reads a segment that
// has been given back and never waits for entries that are gone. Entries set
// during a walk without such a change may or may not be met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "map/map_check.h"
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
    walk.segment_ = ReduceToRange(static_cast<std::uint32_t>(random), segment_count);
    walk.slot_ = ReduceToRange(static_cast<std::uint32_t>(random >> 32),
                               segments[walk.segment_]->slot_count());
    walk.SeekFull();
    return walk;
  }

  WalkEntry operator*() const {
    const Slot& slot = segments_[segment_]->slot(slot_);
    return WalkEntry{slot.key, slot.value};
  }

  WalkIterator& operator++() {
    if (*generation_ != started_on_) {
      remaining_ = 0;
      return *this;
    }
    if (--remaining_ > 0) {
      ++slot_;
      SeekFull();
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
      : segments_(segments),
        segment_count_(segment_count),
        remaining_(size),
        generation_(generation),
        started_on_(*generation) {}

  // Moves to the first full slot at or after the current one, wrapping to
  // the next segment; segments emptied by clear-all and not written since
  // hold only stale tags and are passed over. REQUIRES: remaining_ > 0, so
  // a full slot exists.
  void SeekFull() {
    KORVID_MAP_CHECK(remaining_ > 0);
    for (std::uint32_t passes = 0;; ++passes) {
      // Every segment passed over twice means the entries counted are not there.
      KORVID_MAP_CHECK(passes <= 2 * segment_count_);
      const Segment* segment = segments_[segment_];
      const std::uint32_t slot_count = segment->cleared() ? 0 : segment->slot_count();
      while (slot_ < slot_count) {
        const std::uint32_t group = slot_ / Segment::kSlots;
        const std::uint32_t offset = slot_ % Segment::kSlots;
        const std::uint32_t full = segment->Occupied(group).Bits() >> offset;
        if (full != 0) {
          slot_ += static_cast<std::uint32_t>(__builtin_ctz(full));
          return;
        }
        slot_ = (group + 1) * Segment::kSlots;
      }
      slot_ = 0;
      segment_ = segment_ + 1 == segment_count_ ? 0 : segment_ + 1;
    }
  }

  Segment* const* segments_ = nullptr;
  std::uint32_t segment_count_ = 0;
  std::uint32_t segment_ = 0;
  std::uint32_t slot_ = 0;
  std::int64_t remaining_ = 0;
  const std::uint64_t* generation_ = nullptr;
  std::uint64_t started_on_ = 0;
};

}  // namespace korvid::map_internal
