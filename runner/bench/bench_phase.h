// The benchmark phase: runs the selected benchmarks after passing tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/processor_state_probe.h"
#include "runner/cli/run_options.h"
#include "runner/core/entries.h"
#include "runner/text/text_sink.h"

namespace runner {

// The probe of the processor's state taken before and after each run:
// platform::ProbeProcessorState, unless a test replaces it.
using ProcessorProbe = std::function<platform::ProbeReading()>;

struct BenchPhaseInput {
  const RunOptions& options;
  const std::vector<BenchEntry>& benchmarks;  // in run order (shuffled if asked)
  const std::vector<std::int64_t>& processor_list;
  std::string_view import_path;
  TextSink& out;  // standard output
  TextSink& err;  // the runner's error stream (standard output in framed mode)
  ProcessorProbe probe = platform::ProbeProcessorState;
};

struct BenchPhaseResult {
  bool passed = true;
  // Set when the process must end at once with this status (an invalid
  // pattern), without the final line.
  std::optional<int> exit_status;
};

// Every call of a benchmark function, and the probes around each run, run
// on one processor: the one the phase began on when every count of the
// processor list allows it, else the first processor they all allow.
BenchPhaseResult RunBenchmarkPhase(const BenchPhaseInput& input);

}  // namespace runner
