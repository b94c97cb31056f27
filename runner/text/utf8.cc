/*
 * Converts between UTF-8 bytes and code points. DecodeRune takes the length from the lead byte,
 * gathers six bits from each following byte and checks the finished value, while AppendRune writes
 * the same layout the other way round. Both turn surrogates and values above U+10FFFF into U+FFFD,
 * and neither keeps state between calls.
 */
#include "runner/text/utf8.h"

namespace runner {
namespace {

constexpr DecodedRune kInvalid{kReplacementRune, 1};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

DecodedRune DecodeRune(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t width = 0;
  char32_t rune = 0;
  char32_t min_rune = 0;  // smallest value this width may encode (rejects overlong forms)
  if ((lead & 0xE0) == 0xC0) {
    width = 2;
    rune = lead & 0x1Fu;
    min_rune = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    width = 3;
    rune = lead & 0x0Fu;
    min_rune = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    width = 4;
    rune = lead & 0x07u;
    min_rune = 0x10000;
  } else {
    return kInvalid;
  }
  // Has to come before the loop, which would otherwise read past the end of a cut-off sequence.
  if (text.size() < width) return kInvalid;
  for (std::size_t i = 1; i < width; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!IsContinuation(byte)) return kInvalid;
    // For E2 82 AC the value goes from 2 to 0x82 to 0x20AC.
    rune = (rune << 6) | (byte & 0x3Fu);
  }
  // C0 80 decodes to 0, below its minimum of 0x80, so it is refused here.
  if (rune < min_rune || rune > 0x10FFFF || (rune >= 0xD800 && rune <= 0xDFFF)) return kInvalid;
  return {rune, width};
}

void AppendRune(std::string& out, char32_t rune) {
  if (rune > 0x10FFFF || (rune >= 0xD800 && rune <= 0xDFFF)) rune = kReplacementRune;
  auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (rune < 0x80) {
    put(rune);
  } else if (rune < 0x800) {
    put(0xC0 | (rune >> 6));
    put(0x80 | (rune & 0x3F));
  } else if (rune < 0x10000) {
    put(0xE0 | (rune >> 12));
    put(0x80 | ((rune >> 6) & 0x3F));
    put(0x80 | (rune & 0x3F));
  } else {
    put(0xF0 | (rune >> 18));
    put(0x80 | ((rune >> 12) & 0x3F));
    put(0x80 | ((rune >> 6) & 0x3F));
    put(0x80 | (rune & 0x3F));
  }
}

}  // namespace runner
