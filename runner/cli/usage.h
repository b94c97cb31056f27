// The usage listing: "Usage of <program>:" and one entry per option, sorted
// by name, each with its value name, usage text and non-zero default.
#pragma once

#include <string>

namespace runner {

// The whole listing, ending with a newline. `program_name` is printed as
// given; `processor_limit_at_start` is the default shown for -test.parallel.
std::string UsageText(const std::string& program_name, int processor_limit_at_start);

}  // namespace runner
