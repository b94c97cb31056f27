// One benchmark run as an ordered list of named fields, under the names
// Google Benchmark's JSON report gives them, so that the runs of both
// processes (this one and the huge-page child) can be written together as
// one JSON document or one CSV table (machine_report.h). A record travels
// between the processes as one line of text (Encode, Decode).
#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace korvid::bench {

struct RunField {
  std::string key;
  std::string value;  // the text itself, or a number's literal
  bool is_text = false;
};

using RunRecord = std::vector<RunField>;

// The run's name, kind, repetition, iterations, times and counters.
RunRecord RecordOf(const benchmark::BenchmarkReporter::Run& run);

void AddText(RunRecord& record, const std::string& key, const std::string& value);
// A value that is not finite has no JSON literal: it is written as null.
void AddNumber(RunRecord& record, const std::string& key, double value);

// One line without newlines; Decode(Encode(r)) == r.
std::string Encode(const RunRecord& record);
std::optional<RunRecord> Decode(const std::string& line);

}  // namespace korvid::bench
