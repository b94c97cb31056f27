// Control bytes: one byte of metadata per slot.
//
//   empty  1000 0000   (kEmpty: the high bit marks a slot that holds nothing)
//   full   0ttt tttt   (seven tag bits taken from the key's hash)
//
// The map never erases single keys, so there is no deleted state and a probe
// may stop at the first group that still has an empty slot.
#pragma once

#include <cstdint>

namespace korvid::map_internal {

inline constexpr std::uint8_t kEmpty = 0x80;

// The tag uses the hash's low seven bits; the segment and group positions use
// its high and middle bits, so the three are independent.
inline constexpr std::uint8_t TagOf(std::uint64_t hash) {
  return static_cast<std::uint8_t>(hash & 0x7F);
}

inline constexpr bool IsFull(std::uint8_t control) { return (control & kEmpty) == 0; }

}  // namespace korvid::map_internal
