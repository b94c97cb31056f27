// The text pieces every SVG picture of the tool writes: escaped text and a
// positioned <text> element.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace korvid::compare {

inline std::string SvgEscape(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// `extra` holds further attributes, written as they are.
inline std::string SvgText(double x, double y, std::string_view anchor, double size,
                           std::string_view extra, std::string_view text) {
  return fmt::format(
      "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"{}\" font-size=\"{}\" {}>{}</text>\n", x, y,
      anchor, size, extra, SvgEscape(text));
}

}  // namespace korvid::compare
