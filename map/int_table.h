// IntTable: the open-addressing map from int64 keys to int64 values, with the
// key hash as a parameter (tests force collisions with a constant hash).
//
// Storage is a directory of segments (segment_directory.h), each a small
// table of 15-slot groups probed with one SIMD compare per group
// (segment.h). A map starts with no storage; its single segment doubles until
// it reaches kSegmentGroups groups; from then on a full segment splits into
// two, so growth rehashes one segment at a time: the memory held rises in
// small steps and never holds a whole old table beside a whole new one.
// The segments divide the hash range in order (the top bits choose the
// segment, the next ones the home group), so the map places keys as one flat
// table of all its groups would.
//
// Get, Set and Erase handle the common case inline: the key is in its home
// group, or it is absent and no key passed over its home group (and, for
// Set, the home group has an empty slot and the segment has room).
// Everything else goes through an out-of-line slow path.
//
// Erase empties the key's slot and takes the key back from the overflow
// counts of the groups its probe passed (control_bytes.h), so it leaves no
// tombstone: under steady churn a probe is as long as in a map built afresh.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "map/segment.h"
#include "map/segment_directory.h"
#include "map/segment_filler.h"
#include "map/split_filler.h"
#include "map/walk_iterator.h"

namespace korvid::map_internal {

// Directory bits beyond which a full segment grows instead of splitting:
// 2^24 segments are far more than memory can hold, and the bits after the
// top 24 still place keys within the largest segments.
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
  explicit IntTable(std::int64_t size_hint) : IntTable(size_hint, Hasher{}) {}

  // The same, with a given hash (a pinned multiplier, in tests).
  IntTable(std::int64_t size_hint, const Hasher& hasher) : hasher_(hasher) {
    if (size_hint <= 0) return;
    if (size_hint > kMaxSizeHint) throw std::length_error("IntMap size hint too large");
    const auto per_group = static_cast<std::int64_t>(Segment::LimitFor(1));
    const std::int64_t groups = size_hint / per_group + (size_hint % per_group != 0 ? 1 : 0);
    directory_ = SegmentDirectory(static_cast<std::uint32_t>(groups));
  }

  IntTable(IntTable&& other) noexcept
      : hasher_(other.hasher_), directory_(std::move(other.directory_)), size_(other.size_) {
    other.size_ = 0;
  }
  IntTable& operator=(IntTable&& other) noexcept {
    hasher_ = other.hasher_;
    directory_ = std::move(other.directory_);
    size_ = other.size_;
    if (this != &other) other.size_ = 0;
    return *this;
  }
  IntTable(const IntTable&) = delete;
  IntTable& operator=(const IntTable&) = delete;
  ~IntTable() = default;

  void Set(std::int64_t key, std::int64_t value) {
    const std::uint64_t hash = hasher_(key);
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
    // Above the overflow lane's bit alone: no key passed over the home
    // group, so the key is absent, and one of its slots is empty.
    const BitMask empty = tags.MatchEmpty();
    if (empty.Bits() > kNoOverflowBit && segment->HasRoom()) [[likely]] {
      segment->Place(start.home, empty.Lowest(), wanted.bytes[0], key, value);
      ++size_;
      return;
    }
    SetSlow(key, value, hash);
  }

  std::int64_t Get(std::int64_t key) const {
    const std::uint64_t hash = hasher_(key);
    const GroupStorage* home = directory_.HomeGroup(hash);
    const Group tags(home->tags);
    for (const std::uint32_t i : tags.Match(WantedTags(hash))) {
      const Slot& slot = home->slots[i];
      if (slot.key == key) [[likely]]
        return slot.value;
    }
    // A home group that no key passed over ends the probe: the key is absent.
    if (Segment::Overflow(home) == 0) [[likely]]
      return 0;
    return GetPastHome(key, hash);
  }

  // Removes `key` and answers whether it was there.
  bool Erase(std::int64_t key) {
    const std::uint64_t hash = hasher_(key);
    const ProbeStart start = directory_.Locate(hash);
    const Group tags(start.home->tags);
    for (const std::uint32_t i : tags.Match(WantedTags(hash))) {
      if (start.home->slots[i].key == key) [[likely]] {
        start.segment->EraseAt(start.home, i);
        --size_;
        // A key that passed over the home group moves back into it.
        if (Segment::Overflow(start.home) != 0) [[unlikely]]
          FillHole(start.segment, start.home);
        return true;
      }
    }
    if (Segment::Overflow(start.home) == 0) [[likely]]
      return false;
    return EraseSlow(key, hash);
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

  const Hasher& hasher() const { return hasher_; }

  // For tests: the number of groups a lookup of `key` reads.
  std::uint32_t GroupsProbed(std::int64_t key) const {
    const std::uint64_t hash = hasher_(key);
    return directory_.SegmentFor(hash)->GroupsProbed(key, hash);
  }

  // For tests: the directory's depth and the number of distinct segments.
  std::uint32_t DirectoryDepth() const { return directory_.depth(); }
  std::size_t SegmentCount() const { return directory_.segments().size(); }

 private:
  // Finds the home group again rather than taking it from Get: a third
  // argument made Get's callers keep more registers live across the call,
  // which cost every lookup two instructions.
  [[gnu::noinline]] std::int64_t GetPastHome(std::int64_t key, std::uint64_t hash) const {
    const ProbeStart start = directory_.Locate(hash);
    const Slot* slot = start.segment->FindPastHome(key, hash, start.home);
    return slot != nullptr ? slot->value : 0;
  }

  [[gnu::noinline]] bool EraseSlow(std::int64_t key, std::uint64_t hash) {
    if (!directory_.SegmentFor(hash)->Erase(key, hash, hasher_)) return false;
    --size_;
    return true;
  }

  [[gnu::noinline]] void FillHole(Segment* segment, const GroupStorage* home) {
    const auto index = static_cast<std::uint32_t>(home - segment->group(0));
    segment->FillHole(index, hasher_);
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
                 [&](const Slot& slot) { filler.Add(slot.key, slot.value, hasher_(slot.key)); });
    directory_.Replace(segment, grown, hash);
  }

  // Splits `segment` on the hash bit after its top bits into two new
  // segments of the same group count, one bit deeper, and releases it. Each
  // half covers half of the old hash range, so a key with home h moves to
  // home 2h or 2h + 1 of the low half, or those less the group count in the
  // high half. Answers false, and changes nothing, when every key has the
  // same bit or the directory is as deep as it may get: then only a larger
  // segment helps.
  bool TrySplit(Segment* segment, std::uint64_t hash) {
    const std::uint32_t depth = segment->local_depth();
    if (depth >= kMaxDirectoryDepth) return false;
    directory_.ReserveForSplit(depth);
    const std::uint32_t groups = segment->groups();
    Segment* low = directory_.NewSegment(groups, depth + 1);
    Segment* high = nullptr;
    try {
      high = directory_.NewSegment(groups, depth + 1);
      SplitFiller filler(low, high);
      ForEachEntry(*segment, 0, [&](const Slot& slot) {
        const std::uint64_t slot_hash = hasher_(slot.key);
        filler.Add(SegmentDirectory::SplitBit(slot_hash, depth), slot.key, slot.value, slot_hash);
      });
    } catch (...) {
      directory_.DiscardSegment(low);
      if (high != nullptr) directory_.DiscardSegment(high);
      throw;
    }
    if (low->size() == 0 || high->size() == 0) {
      directory_.DiscardSegment(low);
      directory_.DiscardSegment(high);
      return false;
    }
    directory_.SplitInto(segment, low, high, hash);
    return true;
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

  [[no_unique_address]] Hasher hasher_{};
  SegmentDirectory directory_;
  std::int64_t size_ = 0;
};

}  // namespace korvid::map_internal
