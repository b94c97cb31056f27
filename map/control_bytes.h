// The metadata of a group of 16 slots, in two arrays:
//
//   occupancy   one 16-bit mask per group: bit i set = slot i holds an entry
//   tags        one byte per slot: eight bits of the entry's hash, meaningful
//               only where the occupancy bit is set
//
// A lookup compares all 16 tags at once and keeps the matches that are
// occupied. Emptying a segment resets only the masks (2 bytes per 16 slots);
// stale tags are harmless. The map never erases single keys, so the occupied
// slots of a group are always a prefix of it, a probe may stop at the first
// group that is not full, and an insert takes the lowest free slot.
#pragma once

#include <cstdint>

namespace korvid::map_internal {

using OccupancyMask = std::uint16_t;
inline constexpr OccupancyMask kFullGroup = 0xFFFF;

// The tag uses the hash's low eight bits; the group and segment positions use
// its middle and high bits, so the three are independent.
inline constexpr std::uint8_t TagOf(std::uint64_t hash) {
  return static_cast<std::uint8_t>(hash & 0xFF);
}

}  // namespace korvid::map_internal
