// The comparison's runs for a program to read, as Google Benchmark's
// --benchmark_format asks: one JSON document, or one CSV table with a header
// line naming every field that any run has.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "run_record.h"

namespace korvid::bench {

// `document_start` is what Google Benchmark's JSON reporter prints before
// the first run: the opening brace, the "context" object and the opening of
// the "benchmarks" array. Empty when no benchmark ran; a bare context is
// written then.
void WriteJson(std::FILE* out, const std::string& document_start,
               const std::vector<RunRecord>& records);

// A field that a run lacks is an empty cell.
void WriteCsv(std::FILE* out, const std::vector<RunRecord>& records);

}  // namespace korvid::bench
