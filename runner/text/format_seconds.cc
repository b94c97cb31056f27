#include "runner/text/format_seconds.h"

#include <fmt/format.h>

namespace runner {

std::string FormatDuration(std::int64_t nanoseconds) {
  // Whole seconds plus the remainder, so long durations keep their precision.
  const std::int64_t whole = nanoseconds / 1'000'000'000;
  const std::int64_t rest = nanoseconds % 1'000'000'000;
  const double seconds = static_cast<double>(whole) + static_cast<double>(rest) / 1e9;
  return fmt::format("{:.2f}s", seconds);
}

}  // namespace runner
