#include "runner/text/printable.h"

#include <unicode/uchar.h>

#include <cstdint>

namespace runner {

bool IsPrintable(char32_t rune) {
  if (rune == U' ') return true;
  if (rune < 0x80) return rune > 0x20 && rune < 0x7F;  // the common case, without a table look-up
  constexpr std::uint32_t kPrintableCategories =
      U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  return (U_GET_GC_MASK(static_cast<UChar32>(rune)) & kPrintableCategories) != 0;
}

}  // namespace runner
