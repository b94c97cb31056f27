// TestRunner: runs the registered tests and benchmarks as the command line
// asks and returns the exit status.
#pragma once

#include <vector>

#include "runner/core/entries.h"

namespace runner {

class TestRunner {
 public:
  TestRunner(std::vector<TestEntry> tests, std::vector<BenchEntry> benchmarks,
             std::vector<FuzzTarget> fuzz_targets, std::vector<Example> examples);

  // Parses argv[1..], runs, and returns the status for the process to end
  // with. Some outcomes (a panic, the alarm) end the process themselves.
  int Run(int argc, char** argv);

 private:
  std::vector<TestEntry> tests_;
  std::vector<BenchEntry> benchmarks_;
  std::vector<FuzzTarget> fuzz_targets_;
  std::vector<Example> examples_;
};

}  // namespace runner
