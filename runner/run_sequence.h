// TestRunner: runs the registered tests and benchmarks as the command line
// asks and returns the exit status.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runner/bench/bench_phase.h"
#include "runner/core/entries.h"

namespace runner {

class TestRunner {
 public:
  // import_path is the tested package's import path, printed in the
  // benchmark header; empty leaves the header's "pkg" line out.
  TestRunner(std::vector<TestEntry> tests, std::vector<BenchEntry> benchmarks,
             std::vector<FuzzTarget> fuzz_targets, std::vector<Example> examples,
             std::string import_path = "");

  // Parses argv[1..], runs, and returns the status for the process to end
  // with. Some outcomes (a panic, the alarm) end the process themselves.
  int Run(int argc, char** argv);

  // Replaces the probe of the processor's state that frames each benchmark
  // run, so that a test can make the probes agree or disagree at will.
  void set_processor_probe(ProcessorProbe probe) { probe_ = std::move(probe); }

 private:
  std::vector<TestEntry> tests_;
  std::vector<BenchEntry> benchmarks_;
  std::vector<FuzzTarget> fuzz_targets_;
  std::vector<Example> examples_;
  std::string import_path_;
  ProcessorProbe probe_ = platform::ProbeProcessorState;
};

}  // namespace runner
