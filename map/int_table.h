// IntTable: the open-addressing map from int64 keys to int64 values, with the
// key hash as a parameter (tests force collisions with a constant hash).
//
// Storage is a directory of segments (segment_directory.h), each a small
// table of 16-slot groups probed with one SIMD compare per group
// (segment.h). A map starts with no storage; its single segment doubles until
// it reaches kSegmentGroups groups; from then on a full segment splits into
// two, so growth rehashes one segment at a time: the memory held rises in
// small steps and never holds a whole old table beside a whole new one.
//
// Get and Set handle the common case inline: the key is in its home group,
// or it is absent and the home group has an empty slot (and, for Set, the
// segment has room). Everything else goes through an out-of-line slow path.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "map/overflow_groups.h"
#include "map/segment.h"
#include "map/segment_directory.h"
#include "map/segment_filler.h"
#include "map/walk_iterator.h"

namespace korvid::map_internal {

// Directory bits beyond which a full segment grows instead of splitting: the
// directory uses hash bits 12 and up, below the bits that pick home groups
// in the largest segments, and 2^24 segments are far more than memory can hold.
inline constexpr std::uint32_t kMaxDirectoryDepth = 24;

// The largest size hint: one segment of kMaxSegmentGroups groups.
inline constexpr std::int64_t kMaxSizeHint =
    static_cast<std::int64_t>(Segment::LimitFor(kMaxSegmentGroups));

template <class Hasher>
class IntTable {
 public:
  using Entry = WalkEntry;
  using Iterator = WalkIterator;

  IntTable() noexcept = default;

  // Room for size_hint entries in one segment, so that any size_hint distinct
  // keys fit without growth. A negative hint counts as 0; a hint above
  // kMaxSizeHint throws std::length_error.
  explicit IntTable(std::int64_t size_hint) {
    if (size_hint <= 0) return;
    if (size_hint > kMaxSizeHint) throw std::length_error("IntMap size hint too large");
    const auto per_group = static_cast<std::int64_t>(Segment::LimitFor(1));
    const std::int64_t groups = size_hint / per_group + (size_hint % per_group != 0 ? 1 : 0);
    directory_ = SegmentDirectory(static_cast<std::uint32_t>(groups));
  }

  IntTable(IntTable&& other) noexcept
      : directory_(std::move(other.directory_)), size_(other.size_) {
    other.size_ = 0;
  }
  IntTable& operator=(IntTable&& other) noexcept {
    directory_ = std::move(other.directory_);
    size_ = other.size_;
    if (this != &other) other.size_ = 0;
    return *this;
  }
  IntTable(const IntTable&) = delete;
  IntTable& operator=(const IntTable&) = delete;
  ~IntTable() = default;

  void Set(std::int64_t key, std::int64_t value) {
    const std::uint64_t hash = Hasher{}(key);
    const ProbeStart start = directory_.Locate(hash);
    Segment* const segment = start.segment;
    const Group tags(start.home->tags);
    const TagVector& wanted = WantedTags(hash);
    for (const std::uint32_t i : tags.Match(wanted)) {
      Slot& slot = start.home->slots[i];
      if (slot.key == key) {
        slot.value = value;
        return;
      }
    }
    const BitMask empty = tags.MatchEmpty();
    if (empty.Any() && segment->HasRoom()) [[likely]] {
      segment->Place(start.home, empty.Lowest(), wanted.bytes[0], key, value);
      ++size_;
      return;
    }
    SetSlow(key, value, hash);
  }

  std::int64_t Get(std::int64_t key) const {
    const std::uint64_t hash = Hasher{}(key);
    const ProbeStart start = directory_.Locate(hash);
    const Group tags(start.home->tags);
    for (const std::uint32_t i : tags.Match(WantedTags(hash))) {
      const Slot& slot = start.home->slots[i];
      if (slot.key == key) [[likely]]
        return slot.value;
    }
    // A home group with an empty slot ends the probe: the key is absent.
    if (tags.MatchEmpty().Any()) [[likely]]
      return 0;
    return GetSlow(key, hash);
  }

  void Clear() {
    directory_.ClearSegments();
    size_ = 0;
  }

  std::int64_t Size() const { return size_; }

  std::size_t Capacity() const {
    std::size_t capacity = 0;
    for (const Segment* segment : directory_.segments()) capacity += segment->limit();
    return capacity;
  }

  std::size_t AllocatedBytes() const { return directory_.AllocatedBytes(); }

  Iterator begin() const {
    return Iterator::Start(directory_.segments(), size_, &directory_.generation());
  }
  Iterator end() const { return Iterator(); }

  // For tests: the directory's depth and the number of distinct segments.
  std::uint32_t DirectoryDepth() const { return directory_.depth(); }
  std::size_t SegmentCount() const { return directory_.segments().size(); }

 private:
  [[gnu::noinline]] std::int64_t GetSlow(std::int64_t key, std::uint64_t hash) const {
    const Slot* slot = directory_.SegmentFor(hash)->Find(key, hash);
    return slot != nullptr ? slot->value : 0;
  }

  [[gnu::noinline]] void SetSlow(std::int64_t key, std::int64_t value, std::uint64_t hash) {
    for (;;) {
      Segment* segment = directory_.SegmentFor(hash);
      switch (segment->Upsert(key, value, hash)) {
        case UpsertResult::kInserted:
          ++size_;
          return;
        case UpsertResult::kOverwritten:
          return;
        case UpsertResult::kFull:
          MakeRoom(segment, hash);
          break;
      }
    }
  }

  // Makes room in the full `segment` for one more key with `hash`.
  void MakeRoom(Segment* segment, std::uint64_t hash) {
    if (directory_.RestoreCleared(hash)) return;  // the sentinel stood in for a cleared segment
    const std::uint32_t groups = segment->groups();
    if (!directory_.HasStorage()) {
      Grow(segment, 1, hash);
    } else if (groups < kSegmentGroups) {
      Grow(segment, std::min(2 * groups, kSegmentGroups), hash);
    } else if (!TrySplit(segment, hash)) {
      // Every key in the segment shares the next hash bit (or the directory
      // is as deep as it may get): only a larger segment helps.
      if (groups > kMaxSegmentGroups / 2) throw std::length_error("IntMap segment too large");
      Grow(directory_.SegmentFor(hash), 2 * groups, hash);
    }
  }

  void Grow(Segment* segment, std::uint32_t groups, std::uint64_t hash) {
    Segment* grown = directory_.NewSegment(groups, segment->local_depth());
    const std::uint32_t start = segment->size() > 0 ? segment->GroupAfterAGap() : 0;
    // Home groups scale with the group count, so the order of homes carries
    // over from the old segment to the grown one.
    const auto first =
        static_cast<std::uint32_t>(std::uint64_t{start} * groups / segment->groups());
    SegmentFiller filler(grown, first);
    ForEachEntry(*segment, start,
                 [&](const Slot& slot) { filler.Add(slot.key, slot.value, Hasher{}(slot.key)); });
    directory_.Replace(segment, grown, hash);
  }

  // Splits `segment` on the hash bit after its directory bits: the keys with
  // that bit set move to a new segment of the same size, the others stay, so
  // a split copies half a segment. Answers false when every key has the same
  // bit; the map then holds the same keys in the same number of segments,
  // and the segment for `hash` is the one to grow.
  bool TrySplit(Segment* segment, std::uint64_t hash) {
    const std::uint32_t depth = segment->local_depth();
    if (depth >= kMaxDirectoryDepth) return false;
    directory_.ReserveForSplit(depth);
    Segment* high = directory_.NewSegment(segment->groups(), depth + 1);
    // Both halves have the same group count, so each key keeps its home group.
    const std::uint32_t groups = segment->groups();
    const std::uint32_t start = segment->GroupAfterAGap();
    SegmentFiller filler(high, start);
    OverflowGroups overflow(groups);
    for (std::uint32_t step = 0, group = start; step < groups; ++step) {
      GroupStorage* storage = segment->group(group);
      // Only a group after a full one can hold keys whose home is earlier.
      if (!segment->GroupAt(group).MatchEmpty().Any()) overflow.MarkAfter(group);
      // The split bit is a coin toss per key: gather the movers as a mask
      // first, so that only the loop over them branches.
      std::uint64_t hashes[Segment::kSlots];
      std::uint32_t movers = 0;
      for (const std::uint32_t i : segment->Occupied(group)) {
        hashes[i] = Hasher{}(storage->slots[i].key);
        movers |= SegmentDirectory::SplitBit(hashes[i], depth) << i;
      }
      // Keys in a group after a gap are in their home group, which is the
      // same in both halves.
      const bool at_home = !overflow.MayHold(group);
      for (const std::uint32_t i : BitMask(movers)) {
        if (at_home) {
          filler.AddWithHome(storage->slots[i].key, storage->slots[i].value, hashes[i], group);
        } else {
          filler.Add(storage->slots[i].key, storage->slots[i].value, hashes[i]);
        }
        segment->Remove(storage, i);
      }
      group = group + 1 == groups ? 0 : group + 1;
    }
    if (high->size() == 0) {
      directory_.DiscardSegment(high);
      return false;
    }
    if (segment->size() == 0) {
      // Everything moved: the new segment is the old one, compacted.
      high->set_local_depth(depth);
      directory_.Replace(segment, high, hash);
      return false;
    }
    RefillGaps(segment, start, overflow);
    segment->set_local_depth(depth + 1);
    directory_.SplitInto(segment, high, hash);
    return true;
  }

  // After keys left `segment`, a key that had probed past a group that is
  // now not full would no longer be found: moves each such key back to the
  // first group of its probe with room. Going forward from `start` (where
  // no probe enters from before) meets every key after the gaps that could
  // hide it, and a key only ever moves to an earlier group.
  static void RefillGaps(Segment* segment, std::uint32_t start, const OverflowGroups& overflow) {
    const std::uint32_t groups = segment->groups();
    for (std::uint32_t step = 0, group = start; step < groups; ++step) {
      if (!overflow.MayHold(group)) {
        group = group + 1 == groups ? 0 : group + 1;
        continue;
      }
      GroupStorage* storage = segment->group(group);
      for (const std::uint32_t i : segment->Occupied(group)) {
        const Slot slot = storage->slots[i];
        const std::uint64_t slot_hash = Hasher{}(slot.key);
        const std::uint32_t home = ProbeSequence(slot_hash, groups).group();
        if (home != group && !segment->PathFull(home, group)) {
          segment->Remove(storage, i);
          segment->InsertNew(slot.key, slot.value, slot_hash);
        }
      }
      group = group + 1 == groups ? 0 : group + 1;
    }
  }

  // Visits every entry in slot order, starting at group `start` and wrapping.
  template <class Visit>
  static void ForEachEntry(const Segment& segment, std::uint32_t start, Visit visit) {
    const std::uint32_t groups = segment.groups();
    for (std::uint32_t step = 0, group = start; step < groups; ++step) {
      for (const std::uint32_t i : segment.Occupied(group)) visit(segment.group(group)->slots[i]);
      group = group + 1 == groups ? 0 : group + 1;
    }
  }

  SegmentDirectory directory_;
  std::int64_t size_ = 0;
};

}  // namespace korvid::map_internal
