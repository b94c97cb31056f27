// The duration text form: 0s, 250ns, 1.5µs, 1.5ms, 2.5s, 1m30s, 1h0m0s.
#pragma once

#include <cstdint>
#include <string>

namespace runner {

// Under one second: the largest of ns, µs (U+00B5) and ms not above the value,
// with a decimal fraction without trailing zeros. From one second on: hours
// (from one hour), minutes (from one minute, "0m" when hours are present) and
// seconds with their fraction. Zero is "0s"; a negative value begins with "-".
std::string DurationText(std::int64_t nanoseconds);

}  // namespace runner
