// Listing mode (-test.list): the registered names that the list pattern
// finds, tests first, then benchmarks, fuzz targets and examples.
#pragma once

#include <string_view>
#include <vector>

#include "runner/core/entries.h"
#include "runner/text/text_sink.h"

namespace runner {

// The pattern is one regular expression, not split and not rewritten, and
// searched for anywhere in each name. Writes the names, one per line, to
// `out` and returns kExitPass; a pattern that does not compile is reported
// on `err` and gives kExitFail.
int ListNames(std::string_view pattern, const std::vector<TestEntry>& tests,
              const std::vector<BenchEntry>& benchmarks,
              const std::vector<FuzzTarget>& fuzz_targets, const std::vector<Example>& examples,
              TextSink& out, TextSink& err);

}  // namespace runner
