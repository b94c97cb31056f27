// A segment: one self-contained open-addressing table of `groups` groups of
// 16 slots. The map is a directory of segments; each key lives in the segment
// its hash's high bits choose, at the group its middle bits choose or in a
// group after it.
//
//   Segment*  -> +----------------------------------+
//                | groups | size | limit | depth    |  64-byte header
//   control() -> +----------------------------------+
//                | c0  c1  ... c15                  |  group 0
//                | c16 c17 ... c31                  |  group 1
//                | ...                              |
//   slots()   -> +----------------------------------+
//                | key 0 | value 0                  |  slot i goes with control byte i
//                | key 1 | value 1                  |
//                | ...                              |
//                +----------------------------------+
//
// Control bytes sit apart from the slots so that clearing is one memset of
// the control array and a probe reads 16 of them in one load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "map/control_bytes.h"
#include "map/group.h"
#include "map/probe_sequence.h"

namespace korvid::map_internal {

// Groups per full-size segment: 640 groups (10240 slots, 170 KiB) keep a
// segment's rehash inside the L2 cache, twelve fill a 2 MiB huge page, and
// since 10240 = 5 * 2^11 a map of 2^k entries fills its 2^(k-13) segments to
// 80%, not 40%.
inline constexpr std::uint32_t kSegmentGroups = 640;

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
  static constexpr std::size_t BytesFor(std::uint32_t groups) {
    return kHeaderBytes + std::size_t{groups} * kWidth * (1 + sizeof(Slot));
  }

  struct SentinelTag {};
  Segment() = default;
  // The shared stand-in of a map that has no storage yet: one group whose
  // control bytes (which the owner places right after it) are all empty, and
  // a limit of 0, so every lookup misses and every insert asks for growth.
  explicit constexpr Segment(SentinelTag) : groups_(1), size_(0), limit_(0), local_depth_(0) {}

  // Makes an empty segment in memory of BytesFor(groups) bytes.
  void Init(std::uint32_t groups, std::uint32_t local_depth) {
    groups_ = groups;
    size_ = 0;
    limit_ = LimitFor(groups);
    local_depth_ = local_depth;
    Clear();
  }

  std::uint32_t groups() const { return groups_; }
  std::uint32_t slot_count() const { return groups_ * kWidth; }
  std::uint32_t size() const { return size_; }
  std::uint32_t limit() const { return limit_; }
  std::uint32_t local_depth() const { return local_depth_; }
  void set_local_depth(std::uint32_t depth) { local_depth_ = depth; }

  const std::uint8_t* control() const {
    return reinterpret_cast<const std::uint8_t*>(this) + kHeaderBytes;
  }
  std::uint8_t* control() { return reinterpret_cast<std::uint8_t*>(this) + kHeaderBytes; }
  const Slot* slots() const { return reinterpret_cast<const Slot*>(control() + slot_count()); }
  Slot* slots() { return reinterpret_cast<Slot*>(control() + slot_count()); }

  // The slot holding `key`, or nullptr.
  const Slot* Find(std::int64_t key, std::uint64_t hash) const {
    const std::uint8_t tag = TagOf(hash);
    const Slot* slot_array = slots();
    for (ProbeSequence probe(hash, groups_);; probe.Next()) {
      const std::uint32_t base = probe.group() * kWidth;
      const Group group(control() + base);
      for (const std::uint32_t i : group.Match(tag)) {
        if (slot_array[base + i].key == key) return &slot_array[base + i];
      }
      if (group.MatchEmpty().Any()) return nullptr;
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
      const Group group(control() + base);
      for (const std::uint32_t i : group.Match(tag)) {
        if (slot_array[base + i].key == key) {
          slot_array[base + i].value = value;
          return UpsertResult::kOverwritten;
        }
      }
      const BitMask empty = group.MatchEmpty();
      if (empty.Any()) {
        if (size_ >= limit_) return UpsertResult::kFull;
        // With no erasure every earlier group in the sequence is full, so the
        // first empty slot here is where a later lookup will look first.
        Place(base + empty.Lowest(), tag, key, value);
        return UpsertResult::kInserted;
      }
    }
  }

  // Places an absent key at the first empty slot of its probe sequence and
  // answers the slot index. REQUIRES: `key` is absent and size() < slot_count().
  std::uint32_t InsertNew(std::int64_t key, std::int64_t value, std::uint64_t hash) {
    for (ProbeSequence probe(hash, groups_);; probe.Next()) {
      const std::uint32_t base = probe.group() * kWidth;
      const BitMask empty = Group(control() + base).MatchEmpty();
      if (empty.Any()) {
        Place(base + empty.Lowest(), TagOf(hash), key, value);
        return base + empty.Lowest();
      }
    }
  }

  // REQUIRES: slot `index` is empty and a lookup of `key` reaches it before
  // any empty slot (SegmentFiller keeps that true).
  void PlaceAt(std::uint32_t index, std::int64_t key, std::int64_t value, std::uint64_t hash) {
    Place(index, TagOf(hash), key, value);
  }

  // A group that no probe sequence enters from the group before it, because
  // that one has an empty slot; reading slots from here on, wrapping around,
  // meets keys in ascending order of home group (up to reordering within a
  // run of full groups). REQUIRES: size() < slot_count().
  std::uint32_t GroupAfterAGap() const {
    for (std::uint32_t group = 0;; ++group) {
      if (Group(control() + group * kWidth).MatchEmpty().Any()) {
        return group + 1 == groups_ ? 0 : group + 1;
      }
    }
  }

  // Empties every slot; the memory stays.
  void Clear() {
    std::memset(control(), kEmpty, slot_count());
    size_ = 0;
  }

 private:
  void Place(std::uint32_t index, std::uint8_t tag, std::int64_t key, std::int64_t value) {
    control()[index] = tag;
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
