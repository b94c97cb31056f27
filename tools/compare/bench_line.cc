/*
 * Decides what one output line is and, for a result, turns its number and unit pairs into checked
 * measurements. ParseBenchLine rules out other lines and unfinished runs first, then reads the
 * iteration count, then validates each pair before storing it. Times are rescaled to kTimeUnit and
 * put at the front, so lines that write the time in different units or places still yield
 * comparable lists. Each failure returns at once with a message built from the offending token,
 * shortened by Quoted where it may be long.
 */
#include "tools/compare/bench_line.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "tools/compare/bounded_text.h"
#include "tools/compare/metric_units.h"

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
    // Runs of blanks separate fields like a single one, and trailing blanks add no empty field.
    // The views point into `text`.
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

std::string NameTooLong(std::string_view name) {
  return fmt::format("benchmark name {} is longer than {} bytes", Quoted(name), kMaxNameLength);
}

// Why a unit cannot be one, or empty: units are short and printable.
std::string UnitProblem(std::string_view unit) {
  if (unit.size() > kMaxUnitLength) return fmt::format("is longer than {} bytes", kMaxUnitLength);
  for (char c : unit) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast keeps UTF-8 units such as "µs/op" valid.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "holds a control character";
  }
  return "";
}

// The digit check comes first because from_chars would accept a minus sign. It also reports
// overflow, so 9223372036854775808, one above the int64 maximum, is refused.
bool ParseCount(std::string_view text, std::int64_t& count) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Checks the whole spelling by hand before converting, because from_chars alone would also take
// "inf" and "nan". The text must be used up to its last byte.
bool ParseDecimal(std::string_view text, double& value) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // Digits on either side of the dot will do: "5." and ".5" pass, while "." and "-" fail. This
  // also guarantees that text[0] exists below.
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
  // A well-formed number can still be out of range: "1e999" passes the scan and fails here.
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
    const std::string_view name = line.substr(kFailurePrefix.size());
    if (name.size() > kMaxNameLength) return R::Error(NameTooLong(name));
    parsed.kind = BenchLine::Kind::kUnfinishedRun;
    parsed.name = std::string(name);
    return R::Ok(parsed);
  }
  // `parsed` still has its default kind, kOther, so ordinary output is reported as success and not
  // as an error.
  if (!line.starts_with(kBenchmarkPrefix)) return R::Ok(parsed);
  std::size_t name_end = 0;
  while (name_end < line.size() && !IsBlank(line[name_end])) ++name_end;
  const std::string_view name = line.substr(0, name_end);
  // "Benchmarks took..." is prose, not a benchmark name.
  if (name.size() > kBenchmarkPrefix.size()) {
    // A name of just "Benchmark" has no next character and is accepted, hence the size check
    // around this.
    const char next = name[kBenchmarkPrefix.size()];
    if (next >= 'a' && next <= 'z') return R::Ok(parsed);
  }
  if (name.size() > kMaxNameLength) return R::Error(NameTooLong(name));
  const std::string_view rest = line.substr(name_end);
  const std::vector<std::string_view> fields = SplitFields(rest);
  parsed.name = std::string(name);
  if (fields.empty()) {
    // A name alone is verbose mode's name line; a name field (with its tab)
    // alone is a run whose result never came.
    if (rest.find('\t') != std::string_view::npos) parsed.kind = BenchLine::Kind::kUnfinishedRun;
    return R::Ok(parsed);
  }
  // This has to precede the count check, which would otherwise report "---" as a malformed
  // iteration count.
  if (fields[0].starts_with("---")) {
    parsed.kind = BenchLine::Kind::kUnfinishedRun;
    return R::Ok(parsed);
  }
  if (!ParseCount(fields[0], parsed.iterations)) {
    return R::Error(
        fmt::format("{}: iteration count {} is not a whole number", name, Quoted(fields[0])));
  }
  // One count plus complete pairs makes an odd number of fields: "100 17137 ns/op" has three,
  // while "100 17137" has two and leaves a value without its unit.
  if (fields.size() % 2 == 0) {
    return R::Error(fmt::format("{}: value {} has no unit", name, Quoted(fields.back())));
  }
  std::string_view time_unit;  // as the line writes it
  bool only_lab_memory = true;
  for (std::size_t i = 1; i + 1 < fields.size(); i += 2) {
    const std::string_view number = fields[i], unit = fields[i + 1];
    double ignored = 0;
    // A number in the unit's place means that a unit is missing earlier on. In "100 12 34 5 ns/op"
    // the field count is odd, yet 12 is followed by 34.
    if (ParseDecimal(unit, ignored)) {
      return R::Error(fmt::format("{}: value {} is followed by the number {}, not a unit", name,
                                  Quoted(number), Quoted(unit)));
    }
    if (const std::string why = UnitProblem(unit); !why.empty()) {
      return R::Error(fmt::format("{}: unit {} {}", name, Quoted(unit), why));
    }
    Measurement measurement;
    measurement.unit = std::string(unit);
    if (!ParseDecimal(number, measurement.value)) {
      return R::Error(fmt::format("{}: malformed number {} for {}", name, Quoted(number), unit));
    }
    if (measurement.value < 0 && IsNonNegativeUnit(unit)) {
      return R::Error(fmt::format("{}: negative value {} for {}: a time or count is never below 0",
                                  name, Quoted(number), unit));
    }
    // Stored times already carry kTimeUnit, so a repeated "us/op" is not found here; the time_unit
    // check below catches it.
    for (const Measurement& earlier : parsed.measurements) {
      if (earlier.unit == measurement.unit) {
        return R::Error(fmt::format("{}: unit {} appears twice", name, unit));
      }
    }
    only_lab_memory = only_lab_memory && IsLabMemoryUnit(unit);
    // NanosecondsPer gives 0 for a unit that is not a time, and otherwise the factor to ns/op:
    // 17.137 us/op is stored as 17137 ns/op.
    if (const double nanoseconds = NanosecondsPer(unit); nanoseconds != 0) {
      if (!time_unit.empty()) {
        return R::Error(
            fmt::format("{}: two times per operation, in {} and {}", name, time_unit, unit));
      }
      time_unit = unit;
      // Every time is compared in ns/op, whatever unit the file used.
      measurement.value *= nanoseconds;
      // The product can overflow although the number itself was finite, as with 1e308 us/op.
      if (!std::isfinite(measurement.value)) {
        return R::Error(fmt::format("{}: {} {} is beyond the range of a time in ns/op", name,
                                    Quoted(number), unit));
      }
      measurement.unit = std::string(kTimeUnit);
      if (unit != kTimeUnit) parsed.time_unit_read = std::string(unit);
      // The time goes first wherever the line had it, because AddResult compares units by
      // position.
      parsed.measurements.insert(parsed.measurements.begin(), std::move(measurement));
    } else {
      parsed.measurements.push_back(std::move(measurement));
    }
  }
  // The lab leaves the time out when it is 0, and prints nothing but its
  // memory columns then. Any other line without a time has no time.
  if (time_unit.empty() && only_lab_memory) {
    // A line with only an iteration count gets here as well: the loop never ran, so
    // only_lab_memory is still true. The added 0 gives the line the same leading unit as lines
    // that print a time.
    parsed.measurements.insert(parsed.measurements.begin(), {std::string(kTimeUnit), 0});
  }
  parsed.kind = BenchLine::Kind::kResult;
  return R::Ok(parsed);
}

}  // namespace korvid::compare
