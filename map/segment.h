// A segment: one self-contained open-addressing table of `groups` groups of
// 15 slots. The map is a directory of segments; each key lives in the segment
// its hash's top bits choose (the segment's local depth of them), at the home
// group the bits after those choose or in a group after it.
//
//   Segment*    -> +----------------------------------+
//                  | groups | size | limit | depth .. |  64-byte header
//   group(0)    -> +----------------------------------+
//                  | t0 t1 ... t14 overflow           |  16 tag bytes
//                  | key 0  | value 0                 |  15 slots; slot i
//                  | ...                              |  goes with tag i
//                  | key 14 | value 14                |
//   group(1)    -> +----------------------------------+
//                  | ...                              |  256 bytes a group
//
// A group keeps its tags in front of its slots: a probe reads the tags in
// one load, the slot it then wants is at a fixed distance from them (the
// first three on the tags' own cache line), and the group's address is its
// index shifted, so a lookup that knows the segment and the home group needs
// no field of the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "map/bit_mask.h"
#include "map/control_bytes.h"
#include "map/group.h"
#include "map/map_check.h"
#include "map/probe_sequence.h"

namespace korvid::map_internal {

// Groups per full-size segment. 682 groups (10230 slots, 171 KiB) keep a
// segment's rehash inside the L2 cache, twelve of them fill a 2 MiB chunk,
// and their limit of 8951 entries lets 2^(k-13) segments carry 2^k entries
// at 80% load instead of splitting into twice as many at 40%.
inline constexpr std::uint32_t kSegmentGroups = 682;

// The most groups one segment may have: slot indices are 32 bits.
inline constexpr std::uint32_t kMaxSegmentGroups = (std::uint32_t{1} << 28) - 1;

struct Slot {
  std::int64_t key;
  std::int64_t value;
};

struct alignas(64) GroupStorage {
  std::uint8_t tags[16];  // the last one is the overflow count
  Slot slots[15];
};
static_assert(sizeof(GroupStorage) == 256);

enum class UpsertResult { kInserted, kOverwritten, kFull };

class alignas(64) Segment {
 public:
  // Slots per group: the 16th tag lane holds the overflow count instead of a
  // slot's tag, so that a group is exactly four cache lines.
  static constexpr std::uint32_t kSlots = Group::kWidth - 1;
  static constexpr std::uint32_t kSlotBits = (1u << kSlots) - 1;
  static constexpr std::size_t kHeaderBytes = 64;
  // Growth happens once 7/8 of the slots are full: with 15-slot groups,
  // probes then still end in the home group for the large majority of keys,
  // and an insert always finds an empty slot, erasures or not.
  static constexpr std::uint64_t kMaxLoadEighths = 7;

  static constexpr std::uint64_t LimitFor(std::uint32_t groups) {
    return std::uint64_t{groups} * kSlots * kMaxLoadEighths / 8;
  }
  static constexpr std::size_t BytesFor(std::uint32_t groups) {
    return kHeaderBytes + std::size_t{groups} * sizeof(GroupStorage);
  }

  struct SentinelTag {};
  Segment() = default;
  // The shared stand-in of a map that has no storage yet, or whose segments
  // are all cleared: one group (which the owner places right after it) with
  // empty tags, and a limit of 0, so every lookup misses and every insert
  // leaves the fast path.
  explicit constexpr Segment(SentinelTag) : groups_(1), size_(0), limit_(0), local_depth_(0) {}

  // Makes an empty segment in memory of BytesFor(groups) bytes.
  void Init(std::uint32_t groups, std::uint32_t local_depth) {
    groups_ = groups;
    limit_ = LimitFor(groups);
    local_depth_ = local_depth;
    Reset();
  }

  std::uint32_t groups() const { return groups_; }
  std::uint32_t slot_count() const { return groups_ * kSlots; }
  std::uint32_t size() const { return size_; }
  std::uint64_t limit() const { return limit_; }
  std::uint32_t local_depth() const { return local_depth_; }
  // Cleared: emptied by the map's clear-all, tags not yet reset (see MarkCleared).
  bool cleared() const { return cleared_; }
  bool HasRoom() const { return size_ < limit_; }

  const GroupStorage* group(std::size_t index) const {
    return reinterpret_cast<const GroupStorage*>(this + 1) + index;
  }
  GroupStorage* group(std::size_t index) {
    return reinterpret_cast<GroupStorage*>(this + 1) + index;
  }
  const Slot& slot(std::uint32_t index) const {
    return group(index / kSlots)->slots[index % kSlots];
  }
  Slot& slot(std::uint32_t index) { return group(index / kSlots)->slots[index % kSlots]; }

  // The probe for `hash`: it starts at the home group, which the hash bits
  // after the segment's own top bits choose, read as a fraction and scaled
  // to the group count.
  ProbeSequence ProbeFor(std::uint64_t hash) const {
    return ProbeSequence(hash << local_depth_, groups_);
  }
  std::uint32_t HomeGroup(std::uint64_t hash) const { return ProbeFor(hash).group(); }

  // The tags of group `index`, for one compare.
  Group GroupAt(std::uint32_t index) const { return Group(group(index)->tags); }
  // The full slots of group `index`.
  BitMask Occupied(std::uint32_t index) const {
    return BitMask(GroupAt(index).MatchFull().Bits() & kSlotBits);
  }
  // The empty slots of a group's tags (the overflow lane left out).
  static BitMask EmptySlots(const Group& tags) {
    return BitMask(tags.MatchEmpty().Bits() & kSlotBits);
  }

  // How many keys were placed past `storage`: a probe that has not found its
  // key goes on while this is not 0.
  static std::uint8_t Overflow(const GroupStorage* storage) { return storage->tags[kOverflowLane]; }

  // The slot holding `key`, or nullptr.
  const Slot* Find(std::int64_t key, std::uint64_t hash) const {
    const TagVector& wanted = WantedTags(hash);
    ProbeSequence probe = ProbeFor(hash);
    // Counts that saturated on every group would loop: one round is enough.
    for (std::uint32_t step = 0; step < groups_; ++step, probe.Next()) {
      const GroupStorage* storage = group(probe.group());
      for (const std::uint32_t i : Group(storage->tags).Match(wanted)) {
        if (storage->slots[i].key == key) return &storage->slots[i];
      }
      if (Overflow(storage) == 0) return nullptr;
    }
    return nullptr;
  }
  Slot* Find(std::int64_t key, std::uint64_t hash) {
    return const_cast<Slot*>(static_cast<const Segment*>(this)->Find(key, hash));
  }

  // The same, for a lookup that has searched the home group `home` already
  // and found its overflow count not 0: the probe goes on from the group
  // after it.
  const Slot* FindPastHome(std::int64_t key, std::uint64_t hash, const GroupStorage* home) const {
    const TagVector& wanted = WantedTags(hash);
    const GroupStorage* const first = group(0);
    const GroupStorage* const last = first + (groups_ - 1);
    const GroupStorage* storage = home;
    for (std::uint32_t step = 1; step < groups_; ++step) {
      storage = storage == last ? first : storage + 1;
      for (const std::uint32_t i : Group(storage->tags).Match(wanted)) {
        if (storage->slots[i].key == key) return &storage->slots[i];
      }
      if (Overflow(storage) == 0) return nullptr;
    }
    return nullptr;
  }

  // The number of groups a lookup of `key` reads, for tests that measure
  // probe lengths.
  std::uint32_t GroupsProbed(std::int64_t key, std::uint64_t hash) const {
    const TagVector& wanted = WantedTags(hash);
    ProbeSequence probe = ProbeFor(hash);
    for (std::uint32_t step = 1; step <= groups_; ++step, probe.Next()) {
      const GroupStorage* storage = group(probe.group());
      for (const std::uint32_t i : Group(storage->tags).Match(wanted)) {
        if (storage->slots[i].key == key) return step;
      }
      if (Overflow(storage) == 0) return step;
    }
    return groups_;
  }

  // Overwrites the value of `key`, or inserts it if the segment is below its
  // limit; answers kFull (and changes nothing) when the key is absent and the
  // segment must grow first.
  UpsertResult Upsert(std::int64_t key, std::int64_t value, std::uint64_t hash) {
    if (Slot* slot = Find(key, hash)) {
      slot->value = value;
      return UpsertResult::kOverwritten;
    }
    if (!HasRoom()) return UpsertResult::kFull;
    InsertNew(key, value, hash);
    return UpsertResult::kInserted;
  }

  // Places an absent key at the first empty slot of its probe sequence,
  // counts it in the overflow of every group it passed, and answers the slot
  // index. REQUIRES: `key` is absent and size() < slot_count().
  std::uint32_t InsertNew(std::int64_t key, std::int64_t value, std::uint64_t hash) {
    KORVID_MAP_CHECK(size_ < slot_count());
    ProbeSequence probe = ProbeFor(hash);
    const std::uint32_t home = probe.group();
    for (;; probe.Next()) {
      const BitMask empty = EmptySlots(GroupAt(probe.group()));
      if (empty.Any()) {
        Place(group(probe.group()), empty.Lowest(), TagOf(hash), key, value);
        CountPassed(home, probe.group());
        return probe.group() * kSlots + empty.Lowest();
      }
    }
  }

  // Removes `key`, if present, and answers whether it was; `hash_of` gives
  // the hash of other keys, which FillHole may move.
  template <class HashOf>
  bool Erase(std::int64_t key, std::uint64_t hash, const HashOf& hash_of) {
    const TagVector& wanted = WantedTags(hash);
    ProbeSequence probe = ProbeFor(hash);
    const std::uint32_t home = probe.group();
    for (std::uint32_t step = 0; step < groups_; ++step, probe.Next()) {
      GroupStorage* storage = group(probe.group());
      for (const std::uint32_t i : Group(storage->tags).Match(wanted)) {
        if (storage->slots[i].key == key) {
          EraseAt(storage, i);
          UncountPassed(home, probe.group());
          FillHole(probe.group(), hash_of);
          return true;
        }
      }
      if (Overflow(storage) == 0) return false;
    }
    return false;
  }

  // Empties slot `i`; the caller takes the key's passes back (UncountPassed)
  // unless the slot is in the key's home group, and then fills the hole.
  void EraseAt(GroupStorage* storage, std::uint32_t i) {
    KORVID_MAP_CHECK(i < kSlots && storage->tags[i] != kEmptyTag && size_ > 0);
    storage->tags[i] = kEmptyTag;
    --size_;
  }

  // Group `hole` has just lost a key. While some key passed over it (was
  // placed further on because it was full), moves the first such key back
  // into it, which leaves a hole where that key was, and goes on there. So
  // a group with an empty slot is never passed over, as in a map that was
  // never erased from: probes stay as short as in a map built afresh, and a
  // miss ends where an insert would place the key. Keys move only towards
  // their home, from later groups of a run of passed-over groups (walks rely
  // on that, walk_iterator.h). A saturated count does not know its keys:
  // filling stops there.
  template <class HashOf>
  void FillHole(std::uint32_t hole, const HashOf& hash_of) {
    for (std::uint32_t moves = 0; moves < groups_; ++moves) {
      const std::uint8_t passed = Overflow(group(hole));
      if (passed == 0 || passed >= kOverflowSaturated) return;
      // A key that passed `hole` sits in a later group, and every group
      // from `hole` up to it has been passed over: the search ends at the
      // first group that has not.
      std::uint32_t from = hole;
      std::uint32_t lane = kSlots;
      for (std::uint32_t step = 1; step < groups_ && lane == kSlots; ++step) {
        from = from + 1 == groups_ ? 0 : from + 1;
        // Highest lanes first: keys that arrived when the groups before
        // were full took the last free slots. A key in `from` passed `hole`
        // unless its home is one of hole + 1 .. from: unless its distance
        // from `hole`, less one and wrapping below zero, is under `step`.
        for (std::uint32_t full = Occupied(from).Bits(); full != 0;) {
          const auto i = static_cast<std::uint32_t>(31 - __builtin_clz(full));
          full ^= std::uint32_t{1} << i;
          const std::uint32_t home = HomeGroup(hash_of(group(from)->slots[i].key));
          const std::uint32_t after_hole =
              home > hole ? home - hole - 1 : home + groups_ - hole - 1;
          if (after_hole >= step) {
            lane = i;
            break;
          }
        }
        if (lane == kSlots && Overflow(group(from)) == 0) return;
      }
      if (lane == kSlots) return;
      GroupStorage* source = group(from);
      GroupStorage* target = group(hole);
      const std::uint32_t free = EmptySlots(Group(target->tags)).Lowest();
      target->tags[free] = source->tags[lane];
      target->slots[free] = source->slots[lane];
      source->tags[lane] = kEmptyTag;
      UncountPassed(hole, from);
      hole = from;
    }
  }

  // Writes an entry into the empty slot `index`. REQUIRES: a lookup of `key`
  // reaches the slot: it is in the key's home group, or the caller counts the
  // groups before it (CountPassed).
  void Place(GroupStorage* storage, std::uint32_t i, std::uint8_t tag, std::int64_t key,
             std::int64_t value) {
    KORVID_MAP_CHECK(i < kSlots && storage->tags[i] == kEmptyTag && tag != kEmptyTag);
    storage->tags[i] = tag;
    storage->slots[i] = Slot{key, value};
    ++size_;
  }
  void Place(std::uint32_t index, std::uint8_t tag, std::int64_t key, std::int64_t value) {
    Place(group(index / kSlots), index % kSlots, tag, key, value);
  }

  // A key with home group `home` was placed in group `placed`: every group
  // from the home up to the one before `placed` counts one more key past it.
  void CountPassed(std::uint32_t home, std::uint32_t placed) {
    for (std::uint32_t g = home; g != placed; g = g + 1 == groups_ ? 0 : g + 1) {
      std::uint8_t& count = group(g)->tags[kOverflowLane];
      if (count < kOverflowSaturated) ++count;
    }
  }
  // The reverse of CountPassed, for a key that leaves group `placed`.
  void UncountPassed(std::uint32_t home, std::uint32_t placed) {
    for (std::uint32_t g = home; g != placed; g = g + 1 == groups_ ? 0 : g + 1) {
      std::uint8_t& count = group(g)->tags[kOverflowLane];
      KORVID_MAP_CHECK(count > 0);
      if (count < kOverflowSaturated) --count;
    }
  }

  // A group that no probe sequence enters from the group before it, because
  // no key passed over that one; reading slots from here on, wrapping
  // around, meets keys in ascending order of home group (up to reordering
  // within a run of passed groups). When every group has been passed over
  // (possible only after erasures), group 0, and the order is not kept.
  std::uint32_t GroupAfterAGap() const {
    for (std::uint32_t g = 0; g < groups_; ++g) {
      if (Overflow(group(g)) == 0) return g + 1 == groups_ ? 0 : g + 1;
    }
    return 0;
  }

  // Clear-all's part: the segment counts as empty from now on, but its tags
  // are reset only by Reset, when the segment is next written. The map keeps
  // cleared segments out of its directory until then, so no lookup reads
  // the old tags.
  void MarkCleared() {
    size_ = 0;
    cleared_ = true;
  }

  // Empties every slot and every overflow count; the memory stays.
  void Reset() {
    for (std::uint32_t i = 0; i < groups_; ++i)
      std::memcpy(group(i)->tags, kEmptyGroupTags.bytes, 16);
    size_ = 0;
    cleared_ = false;
  }

 private:
  std::uint32_t groups_ = 0;
  std::uint32_t size_ = 0;
  std::uint64_t limit_ = 0;
  std::uint32_t local_depth_ = 0;
  bool cleared_ = false;
};

static_assert(sizeof(Segment) == Segment::kHeaderBytes);

}  // namespace korvid::map_internal
