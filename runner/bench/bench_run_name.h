// Run names and the width of the name column of the benchmark report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// "-P" for a run on P processors; empty for P = 1.
std::string ProcessorSuffix(std::int64_t processors);

// The trace track of a run's tasks: the run's name, followed by the
// repetition (1-based) when each processor count runs count > 1 times, as
// in "BenchmarkLookup-2 #3".
std::string RunTrackName(std::string_view run_name, std::uint64_t repetition, std::uint64_t count);

// The name column width: the longest of (name length + 2 × E + 1) over the
// names, E being the length of the suffix of the largest processor count
// (taken as 1 when every count is smaller). 0 for no names.
std::size_t NameColumnWidth(const std::vector<std::string_view>& names,
                            const std::vector<std::int64_t>& processor_list);

}  // namespace runner
