/*
 * Builds run and track names and sizes the name column from the longest name and the widest
 * processor suffix.
 */
#include "runner/bench/bench_run_name.h"

#include <fmt/format.h>

#include <algorithm>

namespace runner {

std::string ProcessorSuffix(std::int64_t processors) {
  return processors == 1 ? std::string() : fmt::format("-{}", processors);
}

std::string RunTrackName(std::string_view run_name, std::uint64_t repetition, std::uint64_t count) {
  if (count <= 1) return std::string(run_name);
  return fmt::format("{} #{}", run_name, repetition + 1);
}

std::size_t NameColumnWidth(const std::vector<std::string_view>& names,
                            const std::vector<std::int64_t>& processor_list) {
  std::int64_t max_processors = 1;
  for (std::int64_t p : processor_list) max_processors = std::max(max_processors, p);
  const std::size_t suffix = ProcessorSuffix(max_processors).size();
  std::size_t width = 0;
  // With processor counts 1 and 8 the widest suffix is "-8", 2 characters, so a longest name of 15
  // gives 15 + 4 + 1 = 20.
  for (std::string_view name : names) width = std::max(width, name.size() + 2 * suffix + 1);
  return width;
}

}  // namespace runner
