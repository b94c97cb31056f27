// Runs the comparison in rounds. For each workload in turn, each round runs
// every selected map of it (and its reference) once, in registration order,
// so that the maps of a row are measured side by side in time instead of
// one map's repetitions after another's. Each round is framed by probes of
// the processor's state (platform/processor_state_probe.h); a round during
// which the state changed is taken again. The caller pins the process to
// one processor first: every map of a row then meets the same processor.
//
// At the end the table gets the runs benchmark by benchmark, in
// registration order, each benchmark's rounds as its repetitions together
// with the aggregates Google Benchmark adds to repetitions (mean, median,
// standard deviation and coefficient of variation of the time per
// iteration), so that the JSON and CSV output keep their order and form.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "comparison_table.h"

namespace korvid::bench {

struct RoundWorkload {
  std::string name;
  // Registers the workload's benchmarks, every map's and the reference's.
  std::function<void()> register_benchmarks;
};

struct RoundsOptions {
  int rounds = 1;  // --benchmark_repetitions
  // A round is taken again at most this often; then it stands, with a note.
  int max_retakes = 3;
  // For tests: this round (1-based) of every workload reads as if the
  // state changed during its first take.
  int pretend_state_change_in_round = 0;
};

struct RoundsOutcome {
  std::size_t matched = 0;  // benchmarks the filter selected, over all workloads
  std::size_t retaken = 0;  // rounds taken again
  // Google Benchmark's complaint when nothing matched (a filter that matches
  // nothing, or one that does not compile), for the caller to print once.
  std::string error_text;
};

// Runs the workloads in rounds through Google Benchmark, with its flags as
// initialised, and hands the runs to table. Notes about rounds taken again
// go to standard error in the console format.
RoundsOutcome RunInRounds(const std::vector<RoundWorkload>& workloads, const RoundsOptions& options,
                          ComparisonTable& table);

}  // namespace korvid::bench
