/*
 * Reads a comma-separated list of processor counts, keeping the given order and any duplicates.
 * Each piece is trimmed of white space and parsed as a decimal number, and one bad piece rejects
 * the whole list. Empty pieces are skipped, and when nothing is left the processor limit becomes
 * the only entry.
 */
#include "runner/cli/processor_list.h"

#include <string>

#include "runner/cli/option_values.h"
#include "runner/select/rewrite_name.h"
#include "runner/text/quote.h"
#include "runner/text/utf8.h"

namespace runner {
namespace {

// The length of the white-space character at the start of `text`, or 0.
std::size_t LeadingSpaceWidth(std::string_view text) {
  const DecodedRune decoded = DecodeRune(text);
  // The replacement rune with width 1 marks an invalid byte; a real U+FFFD takes three bytes in
  // UTF-8.
  const bool invalid = decoded.rune == kReplacementRune && decoded.width == 1;
  return !invalid && IsWhiteSpace(decoded.rune) ? decoded.width : 0;
}

// The length of the white-space character at the end of `text`, or 0.
std::size_t TrailingSpaceWidth(std::string_view text) {
  // A UTF-8 character has one to four bytes, so the shortest tail that decodes as a whole is the
  // last character.
  for (std::size_t width = 1; width <= 4 && width <= text.size(); ++width) {
    const std::string_view tail = text.substr(text.size() - width);
    const DecodedRune decoded = DecodeRune(tail);
    if (decoded.width == width && !(decoded.rune == kReplacementRune && width == 1)) {
      return IsWhiteSpace(decoded.rune) ? width : 0;
    }
  }
  return 0;
}

std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    const std::size_t width = LeadingSpaceWidth(text);
    if (width == 0) break;
    text.remove_prefix(width);
  }
  while (!text.empty()) {
    const std::size_t width = TrailingSpaceWidth(text);
    if (width == 0) break;
    text.remove_suffix(width);
  }
  return text;
}

}  // namespace

Result<std::vector<std::int64_t>> ProcessorList(std::string_view value,
                                                int processor_limit_at_start) {
  std::vector<std::int64_t> counts;
  // start may equal the size, for an empty value or after a trailing comma; that last piece is
  // empty and skipped. start then becomes size + 1, which ends the loop.
  for (std::size_t start = 0; start <= value.size();) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string_view::npos) comma = value.size();
    const std::string_view piece = TrimWhiteSpace(value.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    const SignedNumber count = ParseSignedNumber(piece, NumberSyntax::kDecimal);
    // "+2" passes, while "0", "-1" and "0x2" are refused.
    if (count.status != NumberStatus::kOk || count.value <= 0) {
      return Result<std::vector<std::int64_t>>::Error("testing: invalid value " + Quote(piece) +
                                                      " for -test.cpu\n");
    }
    counts.push_back(count.value);
  }
  if (counts.empty()) counts.push_back(processor_limit_at_start);
  return Result<std::vector<std::int64_t>>::Ok(std::move(counts));
}

}  // namespace runner
