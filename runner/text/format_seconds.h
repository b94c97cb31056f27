// Durations in status lines: seconds with exactly two decimals ("0.00s").
#pragma once

#include <cstdint>
#include <string>

namespace runner {

std::string FormatDuration(std::int64_t nanoseconds);

}  // namespace runner
