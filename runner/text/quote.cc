#include "runner/text/quote.h"

#include <fmt/core.h>

#include <cstdint>

#include "runner/text/printable.h"
#include "runner/text/utf8.h"

namespace runner {

std::string EscapeRune(char32_t rune) {
  switch (rune) {
    case U'\a':
      return "\\a";
    case U'\b':
      return "\\b";
    case U'\f':
      return "\\f";
    case U'\n':
      return "\\n";
    case U'\r':
      return "\\r";
    case U'\t':
      return "\\t";
    case U'\v':
      return "\\v";
    default:
      break;
  }
  const auto code = static_cast<std::uint32_t>(rune);
  if (code < 0x20 || code == 0x7F) return fmt::format("\\x{:02x}", code);
  if (code < 0x10000) return fmt::format("\\u{:04x}", code);
  return fmt::format("\\U{:08x}", code);
}

std::string Quote(std::string_view text) {
  std::string quoted = "\"";
  while (!text.empty()) {
    const DecodedRune decoded = DecodeRune(text);
    // The width tells a bad byte from a real U+FFFD, which takes three bytes in UTF-8. A lone 0xFF
    // is thus written as "\xff", keeping its value.
    const bool invalid_byte = decoded.rune == kReplacementRune && decoded.width == 1;
    if (invalid_byte) {
      quoted += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[0]));
    } else if (decoded.rune == U'"' || decoded.rune == U'\\') {
      quoted += '\\';
      quoted += static_cast<char>(decoded.rune);
    } else if (IsPrintable(decoded.rune)) {
      quoted.append(text.substr(0, decoded.width));
    } else {
      quoted += EscapeRune(decoded.rune);
    }
    text.remove_prefix(decoded.width);
  }
  quoted += '"';
  return quoted;
}

}  // namespace runner
