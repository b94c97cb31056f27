#include "tools/compare/bench_line.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace korvid::compare {
namespace {

constexpr std::string_view kBenchmarkPrefix = "Benchmark";
constexpr std::string_view kFailurePrefix = "--- FAIL: ";
constexpr char kMarkerByte = '\x16';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

bool ParseCount(std::string_view text, std::int64_t& count) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ParseDecimal(std::string_view text, double& value) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  if (i != text.size()) return false;
  // from_chars takes no leading '+'.
  const std::size_t skip = text[0] == '+' ? 1 : 0;
  const auto [end, error] = std::from_chars(text.data() + skip, text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

runner::Result<BenchLine> ParseBenchLine(std::string_view line) {
  using R = runner::Result<BenchLine>;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!line.empty() && line.front() == kMarkerByte) line.remove_prefix(1);

  BenchLine parsed;
  // The failure block of a run that has no name field of its own (verbose
  // mode, or a failed preliminary call).
  if (line.starts_with(kFailurePrefix) &&
      line.substr(kFailurePrefix.size()).starts_with(kBenchmarkPrefix)) {
    parsed.kind = BenchLine::Kind::kUnfinishedRun;
    parsed.name = std::string(line.substr(kFailurePrefix.size()));
    return R::Ok(parsed);
  }
  if (!line.starts_with(kBenchmarkPrefix)) return R::Ok(parsed);
  std::size_t name_end = 0;
  while (name_end < line.size() && !IsBlank(line[name_end])) ++name_end;
  const std::string_view name = line.substr(0, name_end);
  // "Benchmarks took..." is prose, not a benchmark name.
  if (name.size() > kBenchmarkPrefix.size()) {
    const char next = name[kBenchmarkPrefix.size()];
    if (next >= 'a' && next <= 'z') return R::Ok(parsed);
  }
  const std::string_view rest = line.substr(name_end);
  const std::vector<std::string_view> fields = SplitFields(rest);
  parsed.name = std::string(name);
  if (fields.empty()) {
    // A name alone is verbose mode's name line; a name field (with its tab)
    // alone is a run whose result never came.
    if (rest.find('\t') != std::string_view::npos) parsed.kind = BenchLine::Kind::kUnfinishedRun;
    return R::Ok(parsed);
  }
  if (fields[0].starts_with("---")) {
    parsed.kind = BenchLine::Kind::kUnfinishedRun;
    return R::Ok(parsed);
  }
  if (!ParseCount(fields[0], parsed.iterations)) {
    return R::Error(
        fmt::format("{}: iteration count \"{}\" is not a whole number", name, fields[0]));
  }
  if (fields.size() % 2 == 0) {
    return R::Error(fmt::format("{}: value \"{}\" has no unit", name, fields.back()));
  }
  bool has_time = false;
  for (std::size_t i = 1; i + 1 < fields.size(); i += 2) {
    Measurement measurement;
    measurement.unit = std::string(fields[i + 1]);
    double ignored = 0;
    if (ParseDecimal(fields[i + 1], ignored)) {
      return R::Error(fmt::format("{}: value \"{}\" is followed by the number \"{}\", not a unit",
                                  name, fields[i], fields[i + 1]));
    }
    if (!ParseDecimal(fields[i], measurement.value)) {
      return R::Error(
          fmt::format("{}: malformed number \"{}\" for {}", name, fields[i], fields[i + 1]));
    }
    for (const Measurement& earlier : parsed.measurements) {
      if (earlier.unit == measurement.unit) {
        return R::Error(fmt::format("{}: unit {} appears twice", name, measurement.unit));
      }
    }
    if (measurement.unit == kTimeUnit) {
      has_time = true;
      parsed.measurements.insert(parsed.measurements.begin(), std::move(measurement));
    } else {
      parsed.measurements.push_back(std::move(measurement));
    }
  }
  if (!has_time)
    parsed.measurements.insert(parsed.measurements.begin(), {std::string(kTimeUnit), 0});
  parsed.kind = BenchLine::Kind::kResult;
  return R::Ok(parsed);
}

}  // namespace korvid::compare
