// A group of 16 tag bytes compared with a wanted tag in one SSE2 compare.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

#include "map/bit_mask.h"

namespace korvid::map_internal {

class GroupSse2 {
 public:
  static constexpr std::uint32_t kWidth = 16;

  // REQUIRES: tags points at kWidth readable bytes (no alignment needed).
  explicit GroupSse2(const std::uint8_t* tags)
      : tags_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tags))) {}

  // Slots whose tag byte equals `tag` (occupied or not).
  BitMask Match(std::uint8_t tag) const {
    // Broadcast through a 32-bit lane (movd + pshufd): set1_epi8 can go
    // through a one-byte stack slot and stall on a failed store forward.
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(std::uint32_t{tag} * 0x01010101u));
    return BitMask(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(tags_, wanted))));
  }

 private:
  __m128i tags_;
};

}  // namespace korvid::map_internal
#endif
