// RewriteName: makes a name pattern element comparable with registered
// names, which never hold white space or unprintable characters.
#pragma once

#include <string>
#include <string_view>

namespace runner {

// White space becomes "_"; a character that is not printable becomes its
// escape (\a, \b, \xHH, \uHHHH, \UHHHHHHHH); everything else is copied. The
// text is read as UTF-8, an invalid byte counting as U+FFFD.
std::string RewriteName(std::string_view text);

// The white space that RewriteName turns into "_" (and that the processor
// list trims): U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool IsWhiteSpace(char32_t rune);

}  // namespace runner
