// NamePattern: a name pattern text split into alternatives ("|" at the top
// level), each a list of per-level elements ("/" at the top level). Inside
// brackets or parentheses, and after a backslash, "/" and "|" are ordinary.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace runner {

struct NamePattern {
  // Empty for the empty pattern text; otherwise at least one alternative,
  // each with at least one (possibly empty) element.
  std::vector<std::vector<std::string>> alternatives;

  bool empty() const { return alternatives.empty(); }
};

// Splits `text`. Empty elements stay: "a//b" has three levels, "/x" an empty
// first level.
NamePattern SplitNamePattern(std::string_view text);

}  // namespace runner
