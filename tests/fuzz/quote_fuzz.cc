// Fuzz target: the "%q" quoting of message texts. The quoted text must
// read back to the exact input bytes, and hold nothing a reader could not
// see: only printable characters between its quotes, every quote and
// backslash escaped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runner/text/printable.h"
#include "runner/text/quote.h"
#include "runner/text/utf8.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_text.h"

namespace {

using korvid_fuzz::Visible;

std::optional<std::uint32_t> ReadHex(std::string_view& text, std::size_t digits) {
  if (text.size() < digits) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[i];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;  // the escapes use lower-case digits only
    }
    value = value * 16 + digit;
  }
  text.remove_prefix(digits);
  return value;
}

// Reads one escape after its backslash; \x gives a raw byte, \u and \U a
// character in UTF-8.
bool ReadEscape(std::string_view& text, std::string& out) {
  if (text.empty()) return false;
  const char kind = text[0];
  text.remove_prefix(1);
  switch (kind) {
    case 'a':
      out += '\a';
      return true;
    case 'b':
      out += '\b';
      return true;
    case 'f':
      out += '\f';
      return true;
    case 'n':
      out += '\n';
      return true;
    case 'r':
      out += '\r';
      return true;
    case 't':
      out += '\t';
      return true;
    case 'v':
      out += '\v';
      return true;
    case '\\':
      out += '\\';
      return true;
    case '"':
      out += '"';
      return true;
    case 'x': {
      const std::optional<std::uint32_t> byte = ReadHex(text, 2);
      if (!byte) return false;
      out += static_cast<char>(*byte);
      return true;
    }
    case 'u':
    case 'U': {
      const std::optional<std::uint32_t> rune = ReadHex(text, kind == 'u' ? 4 : 8);
      if (!rune || *rune > 0x10FFFF) return false;
      runner::AppendRune(out, static_cast<char32_t>(*rune));
      return true;
    }
    default:
      return false;
  }
}

// Reads a quoted text back, checking on the way that only printable
// characters appear unescaped.
std::optional<std::string> Unquote(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string_view text = quoted.substr(1, quoted.size() - 2);
  std::string out;
  while (!text.empty()) {
    if (text[0] == '\\') {
      text.remove_prefix(1);
      if (!ReadEscape(text, out)) return std::nullopt;
      continue;
    }
    if (text[0] == '"') return std::nullopt;
    const runner::DecodedRune decoded = runner::DecodeRune(text);
    const bool invalid = decoded.rune == runner::kReplacementRune && decoded.width == 1;
    if (invalid || !runner::IsPrintable(decoded.rune)) return std::nullopt;
    out.append(text.substr(0, decoded.width));
    text.remove_prefix(decoded.width);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = korvid_fuzz::AsText(data, size);
  const std::string quoted = runner::Quote(text);
  const std::optional<std::string> back = Unquote(quoted);
  FUZZ_CHECK(back.has_value(), "text " + Visible(text) + " quoted " + Visible(quoted));
  FUZZ_CHECK(*back == text, "text " + Visible(text) + " quoted " + Visible(quoted) + " read back " +
                                Visible(*back));

  // Every character's escape reads back to that character.
  if (size >= 4) {
    const std::uint32_t raw =
        static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
        static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    const auto rune = static_cast<char32_t>(raw % 0x110000);
    const bool surrogate = rune >= 0xD800 && rune <= 0xDFFF;
    if (!surrogate) {
      const std::string escape = runner::EscapeRune(rune);
      std::string_view rest = escape;
      std::string expected;
      runner::AppendRune(expected, rune);
      std::string read;
      FUZZ_CHECK(!rest.empty() && rest[0] == '\\', "escape " + Visible(escape));
      rest.remove_prefix(1);
      FUZZ_CHECK(ReadEscape(rest, read) && rest.empty() && read == expected,
                 "rune " + std::to_string(raw % 0x110000) + " escape " + Visible(escape));
    }
  }
  return 0;
}
