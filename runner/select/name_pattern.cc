/*
 * Splits a pattern text in one left-to-right scan. Bytes gather in the current element, "/" closes
 * an element, and "|" closes both the element and its alternative. "a/b|c" thus gives {"a", "b"}
 * and {"c"}.
 */
#include "runner/select/name_pattern.h"

namespace runner {

NamePattern SplitNamePattern(std::string_view text) {
  NamePattern pattern;
  if (text.empty()) return pattern;

  std::vector<std::string> levels;
  std::string element;
  int bracket_depth = 0;
  int paren_depth = 0;  // may go below zero on an unmatched ")"
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A negative paren_depth also counts as nested, so "a)/b" stays one element.
    const bool top_level = bracket_depth == 0 && paren_depth == 0;
    if (c == '\\') {
      element += c;
      if (i + 1 < text.size()) element += text[++i];  // the escaped byte never splits
      continue;
    }
    if (c == '/' && top_level) {
      levels.push_back(std::move(element));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      element.clear();
      continue;
    }
    if (c == '|' && top_level) {
      levels.push_back(std::move(element));
      element.clear();
      pattern.alternatives.push_back(std::move(levels));
      levels.clear();
      continue;
    }
    if (c == '[') {
      ++bracket_depth;
    } else if (c == ']') {
      if (bracket_depth > 0) --bracket_depth;  // an unmatched "]" is an ordinary byte
    } else if (c == '(' && bracket_depth == 0) {
      ++paren_depth;
    } else if (c == ')' && bracket_depth == 0) {
      --paren_depth;
    }
    element += c;
  }
  // No separator follows the last element, so it is stored here even when empty: "a/" gives "a"
  // and "".
  levels.push_back(std::move(element));
  pattern.alternatives.push_back(std::move(levels));
  return pattern;
}

}  // namespace runner
