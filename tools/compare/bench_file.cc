/*
 * Turns the text of one output file into samples grouped by benchmark and unit. ReadBenchFile
 * loads the whole file and hands it to ParseBenchText, which cuts it into lines, has
 * ParseBenchLine classify each one, and passes results to AddResult. The first error ends the
 * parse and the partly filled BenchFile is dropped, so a caller gets either a complete file with
 * at least one benchmark or a message naming the place.
 */
#include "tools/compare/bench_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/compare/bench_line.h"
#include "tools/compare/bounded_text.h"

namespace korvid::compare {
namespace {

std::string UnitList(const BenchSeries& series) {
  std::string list;
  for (const MetricSamples& metric : series.metrics) {
    if (!list.empty()) list += ' ';
    list += metric.unit;
  }
  return list;
}

std::string UnitList(const std::vector<Measurement>& measurements) {
  std::string list;
  for (const Measurement& measurement : measurements) {
    if (!list.empty()) list += ' ';
    list += measurement.unit;
  }
  return list;
}

// Adds one result line to its benchmark; the units must be those of the
// benchmark's first line, in the same order.
runner::Result<bool> AddResult(BenchFile& file, BenchLine&& line, std::size_t line_number) {
  // Names stay unique in the list, because a series is added only when no existing one matches.
  BenchSeries* series = nullptr;
  for (BenchSeries& existing : file.benchmarks) {
    if (existing.name == line.name) series = &existing;
  }
  if (series == nullptr) {
    BenchSeries fresh;
    fresh.name = line.name;
    fresh.first_line = line_number;
    for (const Measurement& measurement : line.measurements) {
      fresh.metrics.push_back({measurement.unit, {}});
    }
    file.benchmarks.push_back(std::move(fresh));
    // This points into the vector, which must not grow again while the pointer is in use; nothing
    // below adds a benchmark.
    series = &file.benchmarks.back();
  }
  // The sizes are compared first, so the loop can index both lists. A line with "ns/op B/op" after
  // a first line with only "ns/op" already fails here.
  bool same_units = series->metrics.size() == line.measurements.size();
  for (std::size_t i = 0; same_units && i < line.measurements.size(); ++i) {
    same_units = series->metrics[i].unit == line.measurements[i].unit;
  }
  if (!same_units) {
    return runner::Result<bool>::Error(
        fmt::format("{}:{}: {}: mixed units: this line has {}, line {} has {}", file.path,
                    line_number, line.name, Quoted(UnitList(line.measurements)), series->first_line,
                    Quoted(UnitList(*series))));
  }
  // An empty time_unit_read means that no time was converted; otherwise each unit is listed once
  // per file.
  if (!line.time_unit_read.empty() &&
      std::find(file.converted_time_units.begin(), file.converted_time_units.end(),
                line.time_unit_read) == file.converted_time_units.end()) {
    file.converted_time_units.push_back(line.time_unit_read);
  }
  for (std::size_t i = 0; i < line.measurements.size(); ++i) {
    // Pairing by index is correct only because the check above proved that both lists hold the
    // same units in the same order.
    series->metrics[i].samples.push_back({line.measurements[i].value, line_number});
  }
  return runner::Result<bool>::Ok(true);
}

}  // namespace

// The returned pointer refers into `benchmarks` and lasts only until that vector changes.
const BenchSeries* BenchFile::Find(std::string_view name) const {
  for (const BenchSeries& series : benchmarks) {
    if (series.name == name) return &series;
  }
  return nullptr;
}

runner::Result<BenchFile> ParseBenchText(std::string_view text, const std::string& path) {
  using R = runner::Result<BenchFile>;
  BenchFile file;
  file.path = path;
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // Without a final newline the rest of the text is the last line. With one, no extra empty line
    // is produced: "a\nb\n" counts two lines.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    runner::Result<BenchLine> parsed = ParseBenchLine(line);
    if (!parsed.ok()) return R::Error(fmt::format("{}:{}: {}", path, line_number, parsed.error()));
    switch (parsed.value().kind) {
      case BenchLine::Kind::kOther:
        break;
      case BenchLine::Kind::kUnfinishedRun:
        file.unfinished_runs.emplace_back(parsed.value().name, line_number);
        break;
      case BenchLine::Kind::kResult:
        if (auto added = AddResult(file, std::move(parsed).value(), line_number); !added.ok()) {
          return R::Error(added.error());
        }
        break;
    }
  }
  // A file that holds only unfinished runs is refused here too, as those create no series.
  if (file.benchmarks.empty()) {
    return R::Error(fmt::format(
        "{}: no benchmark result lines (such as \"BenchmarkLookup-2 \\t 100\\t 17137 ns/op\")",
        path));
  }
  return R::Ok(std::move(file));
}

runner::Result<BenchFile> ReadBenchFile(const std::string& path) {
  using R = runner::Result<BenchFile>;
  // The deleter closes the stream on each way out, including the error returns below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
  if (!stream) return R::Error(fmt::format("{}: cannot open: {}", path, std::strerror(errno)));
  std::string text;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0) text.append(buffer, got);
  // fread returns 0 both at end of file and on failure, so only ferror tells a short read from a
  // complete one.
  if (std::ferror(stream.get())) {
    return R::Error(fmt::format("{}: cannot read: {}", path, std::strerror(errno)));
  }
  return ParseBenchText(text, path);
}

}  // namespace korvid::compare
