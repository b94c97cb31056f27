// UTF-8 decoding and encoding for the runner's text handling (quoting,
// name rewriting). An invalid byte decodes as U+FFFD with a width of one, so
// a scan always moves forward.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runner {

inline constexpr char32_t kReplacementRune = 0xFFFD;

struct DecodedRune {
  char32_t rune;
  std::size_t width;  // bytes consumed, 1 to 4
};

// Decodes the character at the start of `text`. REQUIRES: !text.empty().
// Overlong forms, surrogates and values above U+10FFFF are invalid.
DecodedRune DecodeRune(std::string_view text);

// Appends the UTF-8 form of `rune`; invalid values append U+FFFD.
void AppendRune(std::string& out, char32_t rune);

}  // namespace runner
