// The multipliers of IntMap's hash (mix_hash.h): each map draws its own from
// a per-thread generator that the system's random source seeds, so keys
// cannot be crafted to collide in a map whose multiplier is not known.
//
// Under valgrind every draw answers kPublicHashMultiplier instead, so that
// counted runs of the same program place keys alike and count exactly the
// same work every time.
#pragma once

#include <cstdint>

namespace korvid::map_internal {

// 2^64 divided by the golden ratio: odd, and its bits have no short period.
inline constexpr std::uint64_t kPublicHashMultiplier = 0x9E3779B97F4A7C15ull;

// Whether `multiplier` spreads keys well enough: odd, 24 to 40 of its 64 bits
// set, 4 to 12 of each 16-bit quarter, at least 16 bits different from each
// of its rotations by 1 to 32 places (no short period), and, read as a
// fraction of 2^64, not close to a fraction with a small denominator (no
// partial quotient of its continued fraction above 64 before the
// denominators reach 2^24). A multiplier with few set bits, a repeating
// pattern, or near a fraction such as 1/3 maps sequential keys and keys
// with a common stride onto few hash values in their top bits.
bool IsGoodHashMultiplier(std::uint64_t multiplier);

// A fresh multiplier that passes IsGoodHashMultiplier (drawn again until one
// does); kPublicHashMultiplier under valgrind.
std::uint64_t DrawHashMultiplier() noexcept;

}  // namespace korvid::map_internal
