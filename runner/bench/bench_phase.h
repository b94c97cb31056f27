// The benchmark phase: runs the selected benchmarks after passing tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "runner/cli/run_options.h"
#include "runner/core/entries.h"
#include "runner/text/text_sink.h"

namespace runner {

struct BenchPhaseInput {
  const RunOptions& options;
  const std::vector<BenchEntry>& benchmarks;  // in run order (shuffled if asked)
  const std::vector<std::int64_t>& processor_list;
  std::string_view import_path;
  TextSink& out;  // standard output
  TextSink& err;  // the runner's error stream (standard output in framed mode)
};

struct BenchPhaseResult {
  bool passed = true;
  // Set when the process must end at once with this status (an invalid
  // pattern), without the final line.
  std::optional<int> exit_status;
};

BenchPhaseResult RunBenchmarkPhase(const BenchPhaseInput& input);

}  // namespace runner
