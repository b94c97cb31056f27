// A segment: one self-contained open-addressing table of `groups` groups of
// 16 slots. The map is a directory of segments; each key lives in the segment
// its hash's high bits choose, at the group its middle bits choose or in a
// group after it.
//
//   Segment*    -> +----------------------------------+
//                  | groups | size | limit | depth    |  64-byte header
//   occupancy() -> +----------------------------------+
//                  | m0 m1 m2 ...                     |  a 16-bit mask per group,
//                  |                                  |  padded to 64 bytes
//   tags()      -> +----------------------------------+
//                  | t0  t1  ... t15                  |  group 0
//                  | t16 t17 ... t31                  |  group 1
//                  | ...                              |
//   slots()     -> +----------------------------------+
//                  | key 0 | value 0                  |  slot i goes with tag i
//                  | key 1 | value 1                  |
//                  | ...                              |
//                  +----------------------------------+
//
// The masks sit apart from the tags so that emptying a segment is one memset
// of 1/8 of its metadata; the tags sit apart from the slots so that a probe
// reads 16 of them in one load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "map/bit_mask.h"
#include "map/control_bytes.h"
#include "map/group.h"
#include "map/probe_sequence.h"

namespace korvid::map_internal {

// Groups per full-size segment. 636 groups (10176 slots, 171 KiB) keep a
// segment's rehash inside the L2 cache, twelve of them with their masks fill
// a 2 MiB huge page, and their limit of 8904 entries lets 2^(k-13) segments
// carry 2^k entries at 80% load instead of splitting into twice as many at 40%.
inline constexpr std::uint32_t kSegmentGroups = 636;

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
  static constexpr std::uint32_t kMaxLoadEighths = 7;

  static constexpr std::uint32_t LimitFor(std::uint32_t groups) {
    return groups * kWidth * kMaxLoadEighths / 8;
  }
  static constexpr std::size_t OccupancyBytesFor(std::uint32_t groups) {
    return (std::size_t{groups} * sizeof(OccupancyMask) + 63) / 64 * 64;
  }
  static constexpr std::size_t BytesFor(std::uint32_t groups) {
    return kHeaderBytes + OccupancyBytesFor(groups) +
           std::size_t{groups} * kWidth * (1 + sizeof(Slot));
  }

  struct SentinelTag {};
  Segment() = default;
  // The shared stand-in of a map that has no storage yet: one group whose
  // occupancy mask (which the owner places right after it) is 0, and a limit
  // of 0, so every lookup misses and every insert asks for growth.
  explicit constexpr Segment(SentinelTag) : groups_(1), size_(0), limit_(0), local_depth_(0) {}

  // Makes an empty segment in memory of BytesFor(groups) bytes.
  void Init(std::uint32_t groups, std::uint32_t local_depth) {
    groups_ = groups;
    size_ = 0;
    limit_ = LimitFor(groups);
    local_depth_ = local_depth;
    Clear();
    // Stale tags are never trusted, but defined bytes keep memory checkers quiet.
    std::memset(tags(), 0, slot_count());
  }

  std::uint32_t groups() const { return groups_; }
  std::uint32_t slot_count() const { return groups_ * kWidth; }
  std::uint32_t size() const { return size_; }
  std::uint32_t limit() const { return limit_; }
  std::uint32_t local_depth() const { return local_depth_; }

  const OccupancyMask* occupancy() const {
    return reinterpret_cast<const OccupancyMask*>(reinterpret_cast<const char*>(this) +
                                                  kHeaderBytes);
  }
  OccupancyMask* occupancy() {
    return reinterpret_cast<OccupancyMask*>(reinterpret_cast<char*>(this) + kHeaderBytes);
  }
  const std::uint8_t* tags() const {
    return reinterpret_cast<const std::uint8_t*>(this) + kHeaderBytes + OccupancyBytesFor(groups_);
  }
  std::uint8_t* tags() {
    return reinterpret_cast<std::uint8_t*>(this) + kHeaderBytes + OccupancyBytesFor(groups_);
  }
  const Slot* slots() const { return reinterpret_cast<const Slot*>(tags() + slot_count()); }
  Slot* slots() { return reinterpret_cast<Slot*>(tags() + slot_count()); }

  // The occupied slots of group `group`.
  BitMask Occupied(std::uint32_t group) const { return BitMask(occupancy()[group]); }

  // The slot holding `key`, or nullptr.
  const Slot* Find(std::int64_t key, std::uint64_t hash) const {
    const std::uint8_t tag = TagOf(hash);
    const Slot* slot_array = slots();
    for (ProbeSequence probe(hash, groups_);; probe.Next()) {
      const std::uint32_t base = probe.group() * kWidth;
      const std::uint32_t full = occupancy()[probe.group()];
      for (const std::uint32_t i : BitMask(Group(tags() + base).Match(tag).Bits() & full)) {
        if (slot_array[base + i].key == key) return &slot_array[base + i];
      }
      if (full != kFullGroup) return nullptr;
    }
  }

  // Overwrites the value of `key`, or inserts it if the segment is below its
  // limit; answers kFull (and changes nothing) when the key is absent and the
  // segment must grow first.
  UpsertResult Upsert(std::int64_t key, std::int64_t value, std::uint64_t hash) {
    const std::uint8_t tag = TagOf(hash);
    Slot* slot_array = slots();
    for (ProbeSequence probe(hash, groups_);; probe.Next()) {
      const std::uint32_t base = probe.group() * kWidth;
      const std::uint32_t full = occupancy()[probe.group()];
      for (const std::uint32_t i : BitMask(Group(tags() + base).Match(tag).Bits() & full)) {
        if (slot_array[base + i].key == key) {
          slot_array[base + i].value = value;
          return UpsertResult::kOverwritten;
        }
      }
      if (full != kFullGroup) {
        if (size_ >= limit_) return UpsertResult::kFull;
        // With no erasure every earlier group in the sequence is full, so the
        // lowest free slot here is where a later lookup will look first.
        Place(base + LowestFree(full), tag, key, value);
        return UpsertResult::kInserted;
      }
    }
  }

  // Places an absent key at the first free slot of its probe sequence and
  // answers the slot index. REQUIRES: `key` is absent and size() < slot_count().
  std::uint32_t InsertNew(std::int64_t key, std::int64_t value, std::uint64_t hash) {
    for (ProbeSequence probe(hash, groups_);; probe.Next()) {
      const std::uint32_t full = occupancy()[probe.group()];
      if (full != kFullGroup) {
        const std::uint32_t index = probe.group() * kWidth + LowestFree(full);
        Place(index, TagOf(hash), key, value);
        return index;
      }
    }
  }

  // REQUIRES: slot `index` is free and a lookup of `key` reaches it before
  // any group that is not full (SegmentFiller keeps that true).
  void PlaceAt(std::uint32_t index, std::int64_t key, std::int64_t value, std::uint64_t hash) {
    Place(index, TagOf(hash), key, value);
  }

  // A group that no probe sequence enters from the group before it, because
  // that one is not full; reading slots from here on, wrapping around, meets
  // keys in ascending order of home group (up to reordering within a run of
  // full groups). REQUIRES: size() < slot_count().
  std::uint32_t GroupAfterAGap() const {
    for (std::uint32_t group = 0;; ++group) {
      if (occupancy()[group] != kFullGroup) return group + 1 == groups_ ? 0 : group + 1;
    }
  }

  // Empties every slot by resetting the occupancy masks; the memory stays.
  void Clear() {
    std::memset(occupancy(), 0, std::size_t{groups_} * sizeof(OccupancyMask));
    size_ = 0;
  }

 private:
  static std::uint32_t LowestFree(std::uint32_t full) {
    return static_cast<std::uint32_t>(__builtin_ctz(~full));
  }

  void Place(std::uint32_t index, std::uint8_t tag, std::int64_t key, std::int64_t value) {
    occupancy()[index / kWidth] =
        static_cast<OccupancyMask>(occupancy()[index / kWidth] | (1u << (index % kWidth)));
    tags()[index] = tag;
    slots()[index] = Slot{key, value};
    ++size_;
  }

  std::uint32_t groups_ = 0;
  std::uint32_t size_ = 0;
  std::uint32_t limit_ = 0;
  std::uint32_t local_depth_ = 0;
};

static_assert(sizeof(Segment) == Segment::kHeaderBytes);

}  // namespace korvid::map_internal
