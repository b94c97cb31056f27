// Framed mode: every line that frames the report (start, status, name and
// end lines) begins with a marker byte, so a machine reader tells them from
// the tests' own output.
#pragma once

#include <string>
#include <string_view>

namespace runner {

// The marker byte (ASCII SYN).
inline constexpr char kMarkerByte = '\x16';

// text behind the marker byte when framed; text as it is otherwise.
std::string Frame(bool framed, std::string_view text);

}  // namespace runner
