/*
 * Rewrites a text rune by rune, so that white space and unprintable characters end up in a visible
 * form.
 */
#include "runner/select/rewrite_name.h"

#include "runner/text/printable.h"
#include "runner/text/quote.h"
#include "runner/text/utf8.h"

namespace runner {

bool IsWhiteSpace(char32_t rune) {
  switch (rune) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return rune >= 0x2000 && rune <= 0x200A;
  }
}

std::string RewriteName(std::string_view text) {
  std::string rewritten;
  rewritten.reserve(text.size());
  while (!text.empty()) {
    const DecodedRune decoded = DecodeRune(text);
    // White space has to be tested before printability: a tab is unprintable too and would
    // otherwise come out as the escape "\t" instead of "_".
    if (IsWhiteSpace(decoded.rune)) {
      rewritten += '_';
    } else if (!IsPrintable(decoded.rune)) {
      rewritten += EscapeRune(decoded.rune);
    } else {
      AppendRune(rewritten,
                 decoded.rune);  // an invalid byte comes out as U+FFFD
    }
    text.remove_prefix(decoded.width);
  }
  return rewritten;
}

}  // namespace runner
