// The test phase: passes over the test table, one per processor count and
// repetition, each test on its own task.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runner/cli/run_options.h"
#include "runner/core/entries.h"
#include "runner/testing/test_context.h"
#include "runner/text/text_sink.h"

namespace runner {

struct TestPhaseResult {
  bool ran = false;
  bool passed = true;
  std::optional<int> exit_status;  // an invalid pattern ends the process
};

TestPhaseResult RunTestPhase(const RunOptions& options, const std::vector<TestEntry>& tests,
                             const std::vector<std::int64_t>& processor_list,
                             const RunEnvironment& env, TextSink& err);

}  // namespace runner
