// Unicode printability as the runner's quoting and name rewriting use it:
// letters, marks, numbers, punctuation, symbols and the ASCII space.
#pragma once

namespace runner {

// True for characters of the general categories L, M, N, P and S, and for
// U+0020. Every other space, control, format or unassigned character is not
// printable.
bool IsPrintable(char32_t rune);

}  // namespace runner
