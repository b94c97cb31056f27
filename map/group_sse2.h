// A group of 16 tag bytes compared with a wanted tag in one SSE2 compare.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

#include "map/bit_mask.h"
#include "map/control_bytes.h"

namespace korvid::map_internal {

class GroupSse2 {
 public:
  static constexpr std::uint32_t kWidth = 16;

  // REQUIRES: tags is 16-byte aligned and points at kWidth readable bytes.
  // The aligned load lets the compiler fold it into the compare.
  explicit GroupSse2(const std::uint8_t* tags)
      : tags_(_mm_load_si128(reinterpret_cast<const __m128i*>(tags))) {}

  // Slots whose tag byte equals the wanted one.
  BitMask Match(const TagVector& wanted) const {
    const __m128i vector = _mm_load_si128(reinterpret_cast<const __m128i*>(wanted.bytes));
    return BitMask(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(tags_, vector))));
  }

  // Empty slots.
  BitMask MatchEmpty() const {
    return BitMask(
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(tags_, _mm_setzero_si128()))));
  }

  // Full slots.
  BitMask MatchFull() const { return BitMask(MatchEmpty().Bits() ^ 0xFFFFu); }

 private:
  __m128i tags_;
};

}  // namespace korvid::map_internal
#endif
