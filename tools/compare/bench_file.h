// The benchmark results of one file of lab output: for every benchmark (in
// the order of its first line), the samples of each unit it reports, each
// with the line it came from.
//
// Refused, with "file:line: reason" or "file: reason": a file that cannot be
// read, a line that starts like a result but does not read as one, a
// benchmark whose lines carry different units, and a file without any result.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runner/core/result.h"

namespace korvid::compare {

struct Sample {
  double value = 0;
  std::size_t line = 0;  // counted from 1
};

struct MetricSamples {
  std::string unit;
  std::vector<Sample> samples;
};

struct BenchSeries {
  std::string name;
  std::size_t first_line = 0;
  std::vector<MetricSamples> metrics;  // in the order of the first line's units
};

struct BenchFile {
  std::string path;
  std::vector<BenchSeries> benchmarks;
  // Run names with a name field but no result (failed or cut short), with
  // their lines: reported, never counted as samples.
  std::vector<std::pair<std::string, std::size_t>> unfinished_runs;
  // Units of times converted to ns/op ("us/op"), in the order first seen.
  std::vector<std::string> converted_time_units;

  const BenchSeries* Find(std::string_view name) const;
};

// `path` names the text in messages.
runner::Result<BenchFile> ParseBenchText(std::string_view text, const std::string& path);

runner::Result<BenchFile> ReadBenchFile(const std::string& path);

}  // namespace korvid::compare
