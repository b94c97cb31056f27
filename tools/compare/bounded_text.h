// Input quoted in messages and tables: a token from a file can be megabytes
// long, so only its start is shown, with its length.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace korvid::compare {

inline constexpr std::size_t kQuotedPrefix = 40;

// The first kQuotedPrefix bytes at most, cut at a UTF-8 character boundary.
inline std::string_view ShownPrefix(std::string_view text) {
  if (text.size() <= kQuotedPrefix) return text;
  std::size_t cut = kQuotedPrefix;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// The text itself when short, else `start… (50000000 bytes)`.
inline std::string Bounded(std::string_view text) {
  if (text.size() <= kQuotedPrefix) return std::string(text);
  return fmt::format("{}… ({} bytes)", ShownPrefix(text), text.size());
}

// The same in double quotes, the length outside them: `"start…" (50000000 bytes)`.
inline std::string Quoted(std::string_view text) {
  if (text.size() <= kQuotedPrefix) return fmt::format("\"{}\"", text);
  return fmt::format("\"{}…\" ({} bytes)", ShownPrefix(text), text.size());
}

}  // namespace korvid::compare
