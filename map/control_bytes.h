// The metadata of a group of 15 slots: one tag byte per slot, and an
// overflow count, in 16 bytes.
//
//   bytes 0..14   a slot's tag: 0 for an empty slot, otherwise bits 4..11
//                 of its key's hash, with 0 stored as 1
//   byte 15       the overflow count: how many keys of the segment were
//                 placed past this group, their probe having found it full
//
// A lookup compares the 16 bytes with the wanted tag in one go: a match is a
// candidate slot. A lookup that has not found its key goes on to the next
// group only while the group's overflow count is not 0, so a miss ends at its
// home group unless some key passed over it; an erase empties its slot and
// takes its pass back from the counts, so no tombstone is left behind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvid::map_internal {

inline constexpr std::uint8_t kEmptyTag = 0;
// The overflow count's lane. Every wanted vector holds kNeverTag there,
// which the count never reaches, so the lane never matches a wanted tag; an
// empty-slot compare reports the lane when the count is 0.
inline constexpr unsigned kOverflowLane = 15;
inline constexpr std::uint8_t kNeverTag = 0xFF;
// A count that reaches this value stays there: it no longer knows how many
// keys passed, so an erase leaves it alone and lookups always go on past it.
inline constexpr std::uint8_t kOverflowSaturated = 0xFE;
// The bit of the overflow lane in an empty-slot mask.
inline constexpr std::uint32_t kNoOverflowBit = std::uint32_t{1} << kOverflowLane;

// The wanted tag repeated over a whole group, ready for the compare.
struct alignas(16) TagVector {
  std::uint8_t bytes[16];
};

// The tag bytes of an empty group: no slot full, no key passed over it.
inline constexpr TagVector kEmptyGroupTags = {};

namespace tag_detail {
constexpr std::array<TagVector, 256> MakeTagVectors() {
  std::array<TagVector, 256> vectors{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (std::uint8_t& byte : vectors[bits].bytes) {
      byte = static_cast<std::uint8_t>(bits == 0 ? 1 : bits);
    }
    vectors[bits].bytes[kOverflowLane] = kNeverTag;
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
// The byte offset is written out: indexing by (hash >> 4) & 0xFF made the
// compiler shift down and back up.
inline constexpr std::uint64_t kTagShift = 4;
static_assert(sizeof(TagVector) == std::size_t{1} << kTagShift);
inline const TagVector& WantedTags(std::uint64_t hash) {
  const auto* table = reinterpret_cast<const unsigned char*>(kTagVectors.data());
  return *reinterpret_cast<const TagVector*>(table + (hash & (std::uint64_t{0xFF} << kTagShift)));
}
inline std::uint8_t TagOf(std::uint64_t hash) { return WantedTags(hash).bytes[0]; }

}  // namespace korvid::map_internal
