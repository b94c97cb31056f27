/*
 * Flattens a benchmark run into ordered key/value fields and carries such a list through one line
 * of text and back. RecordOf appends fields through the Add helpers, which turn each value into a
 * string and mark whether it is text or a bare literal. Encode escapes keys and values before
 * joining them; Decode splits at the raw separators first and unescapes afterwards, so the two
 * must agree on separators, escapes and type letters.
 */
#include "run_record.h"

#include <fmt/core.h>

#include <cmath>
#include <cstdint>

namespace korvid::bench {
namespace {

// Kept apart from AddNumber so that a count never passes through a double, which would round
// integers beyond 2^53.
void AddInteger(RunRecord& record, const std::string& key, std::int64_t value) {
  record.push_back({key, std::to_string(value), false});
}

// Tabs separate fields and '=' separates a key from its value, so both are
// escaped, with the backslash and the newline that ends a record.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '=':
        out += "\\e";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Reverses Escape. A backslash at the end of the text or before an unknown letter gives nullopt,
// so a damaged field is rejected, not guessed at.
std::optional<std::string> Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the letter after the backslash; the loop's own increment then passes it.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'e':
        out += '=';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

void AddText(RunRecord& record, const std::string& key, const std::string& value) {
  record.push_back({key, value, true});
}

void AddNumber(RunRecord& record, const std::string& key, double value) {
  record.push_back({key, std::isfinite(value) ? fmt::format("{}", value) : "null", false});
}

RunRecord RecordOf(const benchmark::BenchmarkReporter::Run& run) {
  using Run = benchmark::BenchmarkReporter::Run;
  RunRecord record;
  AddText(record, "name", run.benchmark_name());
  AddText(record, "run_name", run.run_name.str());
  AddText(record, "run_type", run.run_type == Run::RT_Aggregate ? "aggregate" : "iteration");
  AddInteger(record, "repetitions", run.repetitions);
  // An aggregate sums up several repetitions, so it has no index of its own.
  if (run.run_type != Run::RT_Aggregate)
    AddInteger(record, "repetition_index", run.repetition_index);
  AddInteger(record, "threads", run.threads);
  if (run.run_type == Run::RT_Aggregate) {
    AddText(record, "aggregate_name", run.aggregate_name);
    AddText(record, "aggregate_unit",
            run.aggregate_unit == benchmark::kPercentage ? "percentage" : "time");
  }
  if (run.error_occurred) {
    record.push_back({"error_occurred", "true", false});
    AddText(record, "error_message", run.error_message);
  }
  if (run.aggregate_unit == benchmark::kPercentage) {
    // A relative figure such as the coefficient of variation: a fraction, no unit.
    AddNumber(record, "real_time", run.real_accumulated_time);
    AddNumber(record, "cpu_time", run.cpu_accumulated_time);
  } else {
    // The adjusted times are per iteration and scaled to the run's time unit, so the unit is
    // written beside them.
    AddInteger(record, "iterations", run.iterations);
    AddNumber(record, "real_time", run.GetAdjustedRealTime());
    AddNumber(record, "cpu_time", run.GetAdjustedCPUTime());
    AddText(record, "time_unit", benchmark::GetTimeUnitString(run.time_unit));
  }
  for (const auto& [counter, value] : run.counters) AddNumber(record, counter, value.value);
  if (!run.report_label.empty()) AddText(record, "label", run.report_label);
  return record;
}

std::string Encode(const RunRecord& record) {
  std::string line;
  for (const RunField& field : record) {
    // A written field has at least its type letter and '=', so the line is empty only before the
    // first field.
    if (!line.empty()) line += '\t';
    line += field.is_text ? 't' : 'n';
    // Text under the key "a=b" with value "1" becomes "ta\eb=1": the only raw '=' left is the
    // separator.
    line += Escape(field.key) + '=' + Escape(field.value);
  }
  return line;
}

// An empty line gives an empty record; one malformed field discards the whole record.
std::optional<RunRecord> Decode(const std::string& line) {
  RunRecord record;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find('\t', start);
    if (end == std::string::npos) end = line.size();
    const std::string field = line.substr(start, end - start);
    const std::size_t equals = field.find('=');
    if (field.empty() || (field[0] != 't' && field[0] != 'n') || equals == std::string::npos) {
      return std::nullopt;
    }
    // The key lies between the type letter and the first '='. For "nthreads=4", equals is 8, so
    // the key is the 7 characters "threads" and the value is "4".
    const auto key = Unescape(field.substr(1, equals - 1));
    const auto value = Unescape(field.substr(equals + 1));
    if (!key || !value) return std::nullopt;
    record.push_back({*key, *value, field[0] == 't'});
    start = end + 1;
  }
  return record;
}

}  // namespace korvid::bench
