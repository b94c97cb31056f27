// The metadata of a group of 15 slots: one tag byte per slot, in 16 bytes.
//
//   0        the slot is empty
//   1..255   the slot is full; the byte is bits 4..11 of its key's hash,
//            with 0 stored as 1
//
// A lookup compares the 16 tags with the wanted one in one go: a match is a
// candidate slot, and a group with an empty slot ends the probe. Because the
// tags alone say which slots are empty, a lookup reads no other metadata.
// The map never erases single keys, so the full slots of a group are always
// a prefix of it and an insert takes the lowest empty slot.
#pragma once

#include <array>
#include <cstdint>

namespace korvid::map_internal {

inline constexpr std::uint8_t kEmptyTag = 0;
// The last of a group's 16 tag bytes belongs to no slot. It holds kGuardTag,
// which is not empty, and every wanted vector holds kEmptyTag there, so the
// lane never matches and never counts as empty; no mask is needed.
inline constexpr std::uint8_t kGuardTag = 1;
inline constexpr unsigned kGuardLane = 15;

// The wanted tag repeated over a whole group, ready for the compare.
struct alignas(16) TagVector {
  std::uint8_t bytes[16];
};

// The tag bytes of an empty group.
inline constexpr TagVector kEmptyGroupTags = {
    {kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag,
     kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kGuardTag}};

namespace tag_detail {
constexpr std::array<TagVector, 256> MakeTagVectors() {
  std::array<TagVector, 256> vectors{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (std::uint8_t& byte : vectors[bits].bytes) {
      byte = static_cast<std::uint8_t>(bits == 0 ? 1 : bits);
    }
    vectors[bits].bytes[kGuardLane] = kEmptyTag;
  }
  return vectors;
}
}  // namespace tag_detail

// Indexed by the tag bits, so the wanted vector is one load instead of a
// broadcast sequence (SSE2 has no single-instruction byte broadcast).
alignas(64) inline constexpr std::array<TagVector, 256> kTagVectors = tag_detail::MakeTagVectors();

// Bits 4..11 of the hash: the directory uses bits 12..35 and the home group
// the top bits, so the tag is independent of both. Taking the bits in place
// makes the hash, masked, the table's byte offset.
inline constexpr std::uint64_t kTagShift = 4;
inline constexpr const TagVector& WantedTags(std::uint64_t hash) {
  return kTagVectors[(hash >> kTagShift) & 0xFF];
}
inline constexpr std::uint8_t TagOf(std::uint64_t hash) { return WantedTags(hash).bytes[0]; }

}  // namespace korvid::map_internal
