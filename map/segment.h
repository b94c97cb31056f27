// A segment: one self-contained open-addressing table of `groups` groups of
// 16 slots. The map is a directory of segments; each key lives in the segment
// its hash's directory bits choose, at the group its low bits choose or in a
// group after it.
//
//   allocation  -> +----------------------------------+
//                  | key S-1 | value S-1              |  slots, last first:
//                  | ...                              |  slot i sits i + 1
//                  | key 0   | value 0                |  slots below the header
//   Segment*    -> +----------------------------------+
//                  | groups | size | limit | depth .. |  64-byte header
//   tags()      -> +----------------------------------+
//                  | t0  t1  ... t15 | t16 ... t31 |..|  a tag per slot,
//                  |                                  |  padded to 64 bytes
//                  +----------------------------------+
//
// Both the tags and the slots are found from the header's address by a fixed
// offset, so a lookup that knows the segment and the home group needs no
// other field of the header: the tags sit apart from the slots so that a
// probe reads 16 of them in one load, and the slots run backwards so that
// slot i's address does not depend on the group count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "map/bit_mask.h"
#include "map/control_bytes.h"
#include "map/group.h"
#include "map/probe_sequence.h"

namespace korvid::map_internal {

// Groups per full-size segment. 636 groups (10176 slots, 170 KiB) keep a
// segment's rehash inside the L2 cache, twelve of them fill a 2 MiB huge
// page, and their limit of 8904 entries lets 2^(k-13) segments carry 2^k
// entries at 80% load instead of splitting into twice as many at 40%.
inline constexpr std::uint32_t kSegmentGroups = 636;

// The most groups one segment may have: slot indices and tag offsets are 32
// bits, and the directory scales the low hash word by groups * 16.
inline constexpr std::uint32_t kMaxSegmentGroups = (std::uint32_t{1} << 28) - 1;

struct Slot {
  std::int64_t key;
  std::int64_t value;
};

enum class UpsertResult { kInserted, kOverwritten, kFull };

class alignas(64) Segment {
 public:
  static constexpr std::uint32_t kWidth = Group::kWidth;
  static constexpr std::size_t kHeaderBytes = 64;
  // Growth happens once 7/8 of the slots are full: with 16-slot groups,
  // probes then still end in the home group for the large majority of keys.
  static constexpr std::uint64_t kMaxLoadEighths = 7;

  static constexpr std::uint64_t LimitFor(std::uint32_t groups) {
    return std::uint64_t{groups} * kWidth * kMaxLoadEighths / 8;
  }
  static constexpr std::size_t SlotBytesFor(std::uint32_t groups) {
    return std::size_t{groups} * kWidth * sizeof(Slot);
  }
  static constexpr std::size_t TagBytesFor(std::uint32_t groups) {
    return (std::size_t{groups} * kWidth + 63) / 64 * 64;
  }
  static constexpr std::size_t BytesFor(std::uint32_t groups) {
    return SlotBytesFor(groups) + kHeaderBytes + TagBytesFor(groups);
  }

  struct SentinelTag {};
  Segment() = default;
  // The shared stand-in of a map that has no storage yet, or whose segments
  // are all cleared: one group whose tags (which the owner places right
  // after it) are all empty, and a limit of 0, so every lookup misses and
  // every insert leaves the fast path.
  explicit constexpr Segment(SentinelTag) : groups_(1), size_(0), limit_(0), local_depth_(0) {}

  // Makes an empty segment whose allocation (BytesFor(groups) bytes) ends
  // with this header and the tags.
  void Init(std::uint32_t groups, std::uint32_t local_depth) {
    groups_ = groups;
    limit_ = LimitFor(groups);
    local_depth_ = local_depth;
    Reset();
  }

  std::uint32_t groups() const { return groups_; }
  std::uint32_t slot_count() const { return groups_ * kWidth; }
  std::uint32_t size() const { return size_; }
  std::uint64_t limit() const { return limit_; }
  std::uint32_t local_depth() const { return local_depth_; }
  // Cleared: emptied by the map's clear-all, tags not yet reset (see MarkCleared).
  bool cleared() const { return cleared_; }
  bool HasRoom() const { return size_ < limit_; }

  void* allocation() { return reinterpret_cast<char*>(this) - SlotBytesFor(groups_); }

  const std::uint8_t* tags() const {
    return reinterpret_cast<const std::uint8_t*>(this) + kHeaderBytes;
  }
  std::uint8_t* tags() { return reinterpret_cast<std::uint8_t*>(this) + kHeaderBytes; }
  const Slot& slot(std::uint32_t index) const {
    return reinterpret_cast<const Slot*>(this)[-1 - static_cast<std::ptrdiff_t>(index)];
  }
  Slot& slot(std::uint32_t index) {
    return reinterpret_cast<Slot*>(this)[-1 - static_cast<std::ptrdiff_t>(index)];
  }

  // The group of 16 tags that starts at slot `first` (a multiple of 16).
  Group GroupAt(std::uint32_t first) const { return Group(tags() + first); }
  // The full slots of group `group`.
  BitMask Occupied(std::uint32_t group) const { return GroupAt(group * kWidth).MatchFull(); }

  // The slot holding `key`, or nullptr.
  const Slot* Find(std::int64_t key, std::uint64_t hash) const {
    const TagVector& wanted = WantedTags(hash);
    for (ProbeSequence probe(hash, groups_);; probe.Next()) {
      const std::uint32_t base = probe.group() * kWidth;
      const Group group = GroupAt(base);
      for (const std::uint32_t i : group.Match(wanted)) {
        if (slot(base + i).key == key) return &slot(base + i);
      }
      if (group.MatchEmpty().Any()) return nullptr;
    }
  }

  // Overwrites the value of `key`, or inserts it if the segment is below its
  // limit; answers kFull (and changes nothing) when the key is absent and the
  // segment must grow first.
  UpsertResult Upsert(std::int64_t key, std::int64_t value, std::uint64_t hash) {
    const TagVector& wanted = WantedTags(hash);
    for (ProbeSequence probe(hash, groups_);; probe.Next()) {
      const std::uint32_t base = probe.group() * kWidth;
      const Group group = GroupAt(base);
      for (const std::uint32_t i : group.Match(wanted)) {
        if (slot(base + i).key == key) {
          slot(base + i).value = value;
          return UpsertResult::kOverwritten;
        }
      }
      const BitMask empty = group.MatchEmpty();
      if (empty.Any()) {
        if (!HasRoom()) return UpsertResult::kFull;
        // With no erasure every earlier group in the sequence is full, so the
        // lowest empty slot here is where a later lookup will look first.
        Place(base + empty.Lowest(), wanted.bytes[0], key, value);
        return UpsertResult::kInserted;
      }
    }
  }

  // Places an absent key at the first empty slot of its probe sequence and
  // answers the slot index. REQUIRES: `key` is absent and size() < slot_count().
  std::uint32_t InsertNew(std::int64_t key, std::int64_t value, std::uint64_t hash) {
    for (ProbeSequence probe(hash, groups_);; probe.Next()) {
      const std::uint32_t base = probe.group() * kWidth;
      const BitMask empty = GroupAt(base).MatchEmpty();
      if (empty.Any()) {
        Place(base + empty.Lowest(), TagOf(hash), key, value);
        return base + empty.Lowest();
      }
    }
  }

  // Writes an entry into the empty slot `index`. REQUIRES: a lookup of `key`
  // reaches the slot before any group with an empty slot (SegmentFiller and
  // the probes keep that true).
  void Place(std::uint32_t index, std::uint8_t tag, std::int64_t key, std::int64_t value) {
    tags()[index] = tag;
    slot(index) = Slot{key, value};
    ++size_;
  }

  // A group that no probe sequence enters from the group before it, because
  // that one has an empty slot; reading slots from here on, wrapping around,
  // meets keys in ascending order of home group (up to reordering within a
  // run of full groups). REQUIRES: size() < slot_count().
  std::uint32_t GroupAfterAGap() const {
    for (std::uint32_t group = 0;; ++group) {
      if (GroupAt(group * kWidth).MatchEmpty().Any()) return group + 1 == groups_ ? 0 : group + 1;
    }
  }

  // Clear-all's part: the segment counts as empty from now on, but its tags
  // are reset only by Reset, when the segment is next written. The map keeps
  // cleared segments out of its directory until then, so no lookup reads
  // the old tags.
  void MarkCleared() {
    size_ = 0;
    cleared_ = true;
  }

  // Empties every slot; the memory stays.
  void Reset() {
    std::memset(tags(), kEmptyTag, TagBytesFor(groups_));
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
