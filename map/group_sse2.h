// A group of 16 control bytes examined with one SSE2 compare each.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

#include "map/bit_mask.h"

namespace korvid::map_internal {

class GroupSse2 {
 public:
  static constexpr std::uint32_t kWidth = 16;

  // REQUIRES: control points at kWidth readable bytes (no alignment needed).
  explicit GroupSse2(const std::uint8_t* control)
      : control_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(control))) {}

  // Full slots whose tag equals `tag`. An empty byte never matches, since
  // tags keep the high bit clear.
  BitMask Match(std::uint8_t tag) const {
    // Broadcast through a 32-bit lane (movd + pshufd): set1_epi8 can go
    // through a one-byte stack slot and stall on a failed store forward.
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(std::uint32_t{tag} * 0x01010101u));
    return BitMask(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(control_, wanted))));
  }
  // movemask gathers the high bits, which are set exactly on empty slots.
  BitMask MatchEmpty() const {
    return BitMask(static_cast<std::uint32_t>(_mm_movemask_epi8(control_)));
  }
  BitMask MatchFull() const { return BitMask(MatchEmpty().Bits() ^ 0xFFFFu); }

 private:
  __m128i control_;
};

}  // namespace korvid::map_internal
#endif
