#include "runner/text/log_entry.h"

#include <fmt/format.h>

namespace runner {

std::string CallSitePrefix(const std::source_location& where, bool full_paths) {
  std::string_view file = where.file_name() ? where.file_name() : "";
  if (!full_paths) {
    const auto slash = file.find_last_of('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  }
  if (file.empty()) file = "???";
  const auto line = where.line() == 0 ? 1u : where.line();
  return fmt::format("{}:{}: ", file, line);
}

std::string DecorateLogEntry(std::string_view message, std::string_view prefix) {
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  std::string out;
  out.reserve(message.size() + prefix.size() + 16);
  out += "    ";
  out += prefix;
  for (char c : message) {
    out += c;
    // An inner line is indented once for the entry and once more as a
    // continuation: four spaces from the entry, four from the line.
    if (c == '\n') out += "        ";
  }
  out += '\n';
  return out;
}

}  // namespace runner
