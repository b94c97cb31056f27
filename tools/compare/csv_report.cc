/*
 * Turns a finished comparison into CSV text, computing no statistics of its own. Each metric
 * writes its benchmark rows first, then its geometric means, then its unmatched benchmarks. Rows
 * and unmatched benchmarks pass through a small record that points into the comparison, while the
 * geometric mean lines are put together by hand in the same column order. Figures that do not
 * apply become empty fields, so every line keeps the header's sixteen columns.
 */
#include "tools/compare/csv_report.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <limits>

namespace korvid::compare {
namespace {

// Quotes only a field that holds a comma, a quote or a line break, doubling inner quotes: a"b
// becomes "a""b".
std::string Quote(const std::string& field) {
  if (field.find_first_of(",\"\n\r") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The shortest text that reads back to the same double; empty for NaN.
std::string Number(double value) {
  if (std::isnan(value)) return "";
  // Infinity is not blanked: an infinite relative spread is written as inf.
  return fmt::format("{}", value);
}

// The pointers borrow from the comparison, which must outlive the record; a null one leaves its
// columns blank.
struct Record {
  std::string metric, benchmark, file;
  const SeriesSummary* summary = nullptr;
  std::string role;
  const Change* change = nullptr;
  bool counted = false;  // a counted figure: no interval, its samples agree or are noted
};

std::string Line(const Record& r) {
  std::vector<std::string> fields{Quote(r.metric), Quote(r.benchmark), Quote(r.file)};
  if (r.summary) {
    const SeriesSummary& s = *r.summary;
    // A counted figure has no sampling error to bound: no interval.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fields.insert(
        fields.end(),
        {std::to_string(s.samples.size()), Number(s.median),
         Number(r.counted ? nan : s.interval.low), Number(r.counted ? nan : s.interval.high),
         Number(r.counted ? nan : s.interval.level), Number(s.spread.q1), Number(s.spread.q3),
         Number(s.relative_spread), std::to_string(s.outliers.size())});
  } else {
    // Nine blanks stand for n through outliers and keep role in the thirteenth column.
    fields.insert(fields.end(), 9, "");
  }
  fields.push_back(Quote(r.role));
  if (r.change) {
    fields.push_back(Number(r.change->delta));
    // An untested change still holds the default p-value of 1, so it is blanked rather than shown
    // as a result.
    fields.push_back(r.change->tested ? Number(r.change->test.p_two_sided) : "");
    fields.push_back(r.change->tested ? (r.change->test.exact ? "exact" : "normal") : "");
  } else {
    fields.insert(fields.end(), 3, "");
  }
  return fmt::format("{}\n", fmt::join(fields, ","));
}

}  // namespace

std::string RenderCsv(const Comparison& comparison) {
  std::string text =
      "metric,benchmark,file,n,median,ci_low,ci_high,ci_level,q1,q3,relative_spread,outliers,"
      "role,delta,p_value,test\n";
  const std::size_t file_count = comparison.files.size();
  for (const MetricComparison& metric : comparison.metrics) {
    for (const ComparisonRow& row : metric.rows) {
      for (std::size_t f = 0; f < file_count; ++f) {
        if (!row.cells[f]) continue;
        Record record{metric.unit, row.benchmark, comparison.files[f], &*row.cells[f],
                      "",          nullptr,       metric.counted};
        if (file_count == 1) {
          record.role = "single";
        } else if (f == 0) {
          record.role = "base";
        } else {
          // Relies on every filled cell after the base having a change; dereferencing an empty
          // optional is undefined.
          record.change = &*row.changes[f];
          // Counted is checked first, because a counted change is untested too and would otherwise
          // read as too few samples.
          record.role = record.change->counted  ? "counted"
                        : record.change->tested ? "compared"
                                                : "too few samples";
        }
        text += Line(record);
      }
    }
    if (metric.geomean && metric.geomean->benchmarks > 0) {
      for (std::size_t f = 0; f < file_count; ++f) {
        std::vector<std::string> fields{Quote(metric.unit), "geomean", Quote(comparison.files[f]),
                                        std::to_string(metric.geomean->benchmarks),
                                        Number(metric.geomean->means[f])};
        // Seven blanks cover ci_low through outliers, which a geometric mean lacks.
        fields.insert(fields.end(), 7, "");
        fields.push_back("geomean");
        // The base's stored delta of 0 is left blank, as in the benchmark rows.
        fields.push_back(f == 0 ? "" : Number(metric.geomean->deltas[f]));
        fields.insert(fields.end(), 2, "");
        text += fmt::format("{}\n", fmt::join(fields, ","));
      }
    }
    for (const UnmatchedBenchmark& unmatched : metric.unmatched) {
      for (std::size_t i = 0; i < unmatched.files.size(); ++i) {
        // The index i pairs a summary with its entry in files, and that entry in turn indexes the
        // comparison's file names.
        text += Line({metric.unit, unmatched.benchmark, comparison.files[unmatched.files[i]],
                      &unmatched.summaries[i], "unmatched", nullptr, metric.counted});
      }
    }
  }
  return text;
}

}  // namespace korvid::compare
