// Decoration of one log entry: the call-site prefix, continuation lines
// indented, every line behind four spaces.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace runner {

// "file:line: " for the statement that logged; the base name of the source
// file, or its full path as recorded at build time when full_paths is set.
std::string CallSitePrefix(const std::source_location& where, bool full_paths);

// The decorated entry: the prefix and the message (one trailing newline
// dropped, inner newlines followed by four spaces, one newline appended),
// and then every resulting line behind four spaces.
std::string DecorateLogEntry(std::string_view message, std::string_view prefix);

}  // namespace runner
