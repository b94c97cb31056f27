// Quoting of texts for messages: the text in double quotes, with escapes for
// everything a reader could not see or could misread.
#pragma once

#include <string>
#include <string_view>

namespace runner {

// Returns `text` in double quotes. A backslash goes before every '"' and '\';
// \a \b \f \n \r \t \v stand for those controls; other characters that are not
// printable become \xHH (below U+0080), \uHHHH or \UHHHHHHHH; a byte that is
// not part of valid UTF-8 becomes \xHH. Printable characters stay as they are.
std::string Quote(std::string_view text);

// The escape of one character that is not printable, without quotes: the
// \a \b \f \n \r \t \v forms, else \xHH below U+0020 and for U+007F, else
// \uHHHH or \UHHHHHHHH (lower-case hexadecimal).
std::string EscapeRune(char32_t rune);

}  // namespace runner
