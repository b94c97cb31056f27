// The checks made right after parsing, in their order: -test.parallel,
// -test.fuzz without -test.fuzzcachedir, listing mode, shuffle, processor
// list, and the coverage options. Framed-mode redirection is the caller's:
// in framed mode it passes standard output as `err` too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/cli/run_options.h"
#include "runner/core/entries.h"
#include "runner/text/text_sink.h"

namespace runner {

struct Tables {
  std::vector<TestEntry>& tests;
  std::vector<BenchEntry>& benchmarks;
  const std::vector<FuzzTarget>& fuzz_targets;
  const std::vector<Example>& examples;
};

// Writes what the checks print (usage listing, messages, the listing, the
// shuffle seed line) to out/err in order. Returns the exit status when the
// run must end here (listing mode: 0), std::nullopt when it goes on; then
// *processor_list holds the processor list and the tables are shuffled if
// asked.
std::optional<int> RunPostParseChecks(const RunOptions& options, Tables tables, TextSink& out,
                                      TextSink& err, const std::string& program_name,
                                      int processor_limit_at_start, std::int64_t now_unix_nanos,
                                      std::vector<std::int64_t>* processor_list);

}  // namespace runner
