// The processor list of -test.cpu: the processor counts to run each pass
// with, in the order given, duplicates kept.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "runner/core/result.h"

namespace runner {

// Splits `value` at ",", trims white space from each piece and drops empty
// pieces. Every piece must be a decimal integer (optional sign) above 0
// and within the signed 64-bit range, and is kept as given. No pieces: the
// processor limit at start alone. A bad piece gives the whole message line
// ("testing: invalid value \"x\" for -test.cpu\n").
Result<std::vector<std::int64_t>> ProcessorList(std::string_view value,
                                                int processor_limit_at_start);

}  // namespace runner
