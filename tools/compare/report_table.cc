/*
 * Turns a finished comparison into text cells and notes. BuildReport makes one table per metric,
 * in the order of the comparison, through BuildMetricTable, which walks rows and files in step so
 * that each cell lands under its header. Small helpers format single cells, and others append to
 * the table's notes. Counted metrics have a narrower layout without interval or p-value, so the
 * same flag has to steer the header, the rows and the geomean row.
 */
#include "tools/compare/report_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tools/compare/value_format.h"

namespace korvid::compare {
namespace {

// The asterisk refers the reader to the note from AddShortIntervalNotes, which skips the same
// cells: those with fewer than two samples and those whose interval reaches the level.
std::string IntervalCell(const std::string& unit, const SeriesSummary& summary) {
  if (summary.samples.size() < 2) return "-";
  std::string cell = fmt::format("[{}, {}]", FormatValue(unit, summary.interval.low),
                                 FormatValue(unit, summary.interval.high));
  if (!summary.interval.reaches_level) cell += '*';
  return cell;
}

// Outlier notes list this many samples, then how many more there are.
constexpr std::size_t kListedOutliers = 5;

// A counted change shows its delta whatever `significant` says, because counted figures are
// compared without a test.
std::string DeltaCell(const Change& change) {
  if (!change.significant && !change.counted) return "~";
  return FormatDelta(change.delta);
}

std::string PCell(const Change& change) {
  if (!change.tested) return "too few";
  return FormatPValue(change.test.p_two_sided);
}

// A counted figure: the one value its samples share, or their median and a
// mark that they differ.
std::string CountedCell(const SeriesSummary& summary) {
  const std::string value = FormatCountedValue(summary.median);
  // AddCountedNotes tests the same equality, so the asterisk and the note that explains it appear
  // together.
  return summary.min == summary.max ? value : value + '*';
}

std::string FileList(const Comparison& comparison, const std::vector<std::size_t>& files) {
  std::string list;
  for (std::size_t f : files) {
    if (!list.empty()) list += ", ";
    list += comparison.labels[f];
  }
  return list;
}

void AddSeriesNotes(const std::string& unit, const std::string& benchmark, const std::string& file,
                    const SeriesSummary& summary, std::vector<std::string>& notes) {
  if (summary.noisy) {
    // The relative spread is infinite when the median is 0 but the quartiles differ, and a
    // percentage would then mean nothing, so words replace it.
    const std::string spread =
        std::isinf(summary.relative_spread)
            ? std::string("not 0 with a median of 0")
            : fmt::format("{} of the median", FormatPercent(summary.relative_spread * 100));
    notes.push_back(fmt::format("noisy: {} in {}: interquartile range {} (over {:.0f}%)", benchmark,
                                file, spread, kNoisySpread * 100));
  }
  if (!summary.outliers.empty()) {
    std::string list;
    for (std::size_t i = 0; i < summary.outliers.size() && i < kListedOutliers; ++i) {
      const Sample& sample = summary.outliers[i];
      if (!list.empty()) list += ", ";
      // Show every digit when four would not tell the outlier from the median.
      const bool looks_like_median =
          FormatValue(unit, sample.value) == FormatValue(unit, summary.median);
      const std::string value = looks_like_median ? fmt::format("{} {}", sample.value, unit)
                                                  : FormatValue(unit, sample.value);
      list += fmt::format("{} (line {})", value, sample.line);
    }
    // With seven outliers the list names five and ends in "and 2 more".
    if (summary.outliers.size() > kListedOutliers) {
      list += fmt::format(" and {} more", summary.outliers.size() - kListedOutliers);
    }
    notes.push_back(fmt::format("outliers beyond 1.5 IQR: {} in {}: {}", benchmark, file, list));
  }
}

void AddCountedNotes(const std::string& unit, const std::string& benchmark, const std::string& file,
                     const SeriesSummary& summary, std::vector<std::string>& notes) {
  if (summary.min == summary.max) return;
  notes.push_back(fmt::format(
      "*: {} in {}: the counted samples differ, from {} to {} {} "
      "(the median is shown)",
      benchmark, file, FormatCountedValue(summary.min), FormatCountedValue(summary.max), unit));
}

// One note for every sample count whose interval falls short of the level.
void AddShortIntervalNotes(const MetricComparison& metric, std::vector<std::string>& notes) {
  // Kept as a vector searched linearly, so the notes come out in the order in which the rows first
  // show each sample count, and equal pairs give one note however many cells share them.
  std::vector<std::pair<std::size_t, double>> counts;  // samples, coverage of [min, max]
  for (const ComparisonRow& row : metric.rows) {
    for (const auto& cell : row.cells) {
      if (!cell || cell->samples.size() < 2 || cell->interval.reaches_level) continue;
      const std::pair<std::size_t, double> entry{cell->samples.size(), cell->interval.level};
      if (std::find(counts.begin(), counts.end(), entry) == counts.end()) counts.push_back(entry);
    }
  }
  for (const auto& [samples, level] : counts) {
    notes.push_back(
        fmt::format("*: {} samples are too few for a {:.0f}% interval; [min, max] covers {:.1f}%",
                    samples, kConfidenceLevel * 100, level * 100));
  }
}

// Each file adds a fixed group of columns: three for a timed metric (median, interval, n) or two
// for a counted one (value, n), and two more for each file after the base. Three timed files thus
// make 1 + 3 + 5 + 5 = 14 columns, three counted ones 1 + 2 + 4 + 4 = 11. Header, benchmark rows
// and geomean row are built separately and must keep to these widths, or cells slide under the
// wrong heading.
ReportTable BuildMetricTable(const Comparison& comparison, const MetricComparison& metric) {
  const std::size_t file_count = comparison.files.size();
  const bool counted = metric.counted;
  ReportTable table;
  table.title = MetricTitle(metric.unit);
  table.header.push_back("benchmark");
  for (std::size_t f = 0; f < file_count; ++f) {
    table.header.push_back(file_count == 1 ? (counted ? "value" : "median") : comparison.labels[f]);
    if (!counted) table.header.push_back(fmt::format("{:.0f}% CI", kConfidenceLevel * 100));
    table.header.push_back("n");
    if (f > 0) {
      table.header.push_back(counted ? "change" : "delta");
      table.header.push_back(counted ? "delta" : "p");
    }
  }
  for (const ComparisonRow& row : metric.rows) {
    std::vector<std::string> cells{row.benchmark};
    // Gathered during the walk over the files and reported after it, so a row's "missing" notes
    // follow its notes on noise, outliers or differing counts.
    std::vector<std::string> missing_from;
    for (std::size_t f = 0; f < file_count; ++f) {
      const auto& cell = row.cells[f];
      if (cell && counted) {
        cells.push_back(CountedCell(*cell));
        cells.push_back(std::to_string(cell->samples.size()));
        AddCountedNotes(metric.unit, row.benchmark, comparison.labels[f], *cell, table.notes);
      } else if (cell) {
        cells.push_back(FormatValue(metric.unit, cell->median));
        cells.push_back(IntervalCell(metric.unit, *cell));
        cells.push_back(std::to_string(cell->samples.size()));
        AddSeriesNotes(metric.unit, row.benchmark, comparison.labels[f], *cell, table.notes);
      } else {
        // Dashes fill the columns a present cell would have taken, which keeps the later files
        // aligned.
        cells.insert(cells.end(), counted ? 2 : 3, "-");
        missing_from.push_back(comparison.labels[f]);
      }
      if (f > 0) {
        const auto& change = row.changes[f];
        if (counted) {
          // Both cells are dereferenced here, so a change may be set only where the base and this
          // file both have the benchmark. The "change" column holds the difference of the two
          // medians, the "delta" column the formatted delta.
          cells.push_back(change ? FormatCountedDifference(row.cells[0]->median, cell->median)
                                 : "-");
          cells.push_back(change ? DeltaCell(*change) : "-");
        } else {
          cells.push_back(change ? DeltaCell(*change) : "-");
          cells.push_back(change ? PCell(*change) : "-");
        }
      }
    }
    for (const std::string& file : missing_from) {
      table.notes.push_back(fmt::format("missing: {} is not in {}", row.benchmark, file));
    }
    table.rows.push_back(std::move(cells));
  }
  // Without a benchmark that entered the mean there is no geomean row, though the note on the
  // names left out can still appear below.
  if (metric.geomean && metric.geomean->benchmarks > 0) {
    std::vector<std::string> cells{"geomean"};
    for (std::size_t f = 0; f < file_count; ++f) {
      cells.push_back(FormatValue(metric.unit, metric.geomean->means[f]));
      // Blanks stand in for the interval and n, or for n alone. After the base, a counted row adds
      // a blank under "change" before its delta, and a timed row adds a blank under "p" after it.
      cells.insert(cells.end(), counted ? 1 : 2, "");
      if (f > 0 && counted) cells.insert(cells.end(), {"", FormatDelta(metric.geomean->deltas[f])});
      if (f > 0 && !counted)
        cells.insert(cells.end(), {FormatDelta(metric.geomean->deltas[f]), ""});
    }
    table.rows.push_back(std::move(cells));
  }
  // Runs after all rows so that each short sample count is explained once for the whole table.
  // Counted cells never show an interval and need no such note.
  if (!counted) AddShortIntervalNotes(metric, table.notes);
  if (metric.geomean && !metric.geomean->left_out.empty()) {
    std::string list;
    for (const std::string& name : metric.geomean->left_out)
      list += (list.empty() ? "" : ", ") + name;
    table.notes.push_back(fmt::format("geomean leaves out (a median of 0 or below): {}", list));
  }
  // A table without rows drops its header as well, leaving the title and the notes, such as those
  // on unmatched benchmarks.
  if (table.rows.empty()) table.header.clear();
  for (const UnmatchedBenchmark& unmatched : metric.unmatched) {
    // File 0 is the base. Looking at the front alone requires a list that is not empty and that
    // names the base first when it contains it.
    const bool in_base = unmatched.files.front() == 0;
    table.notes.push_back(fmt::format("only in {}{}: {}", FileList(comparison, unmatched.files),
                                      in_base ? "" : " (nothing in the base to compare with)",
                                      unmatched.benchmark));
  }
  return table;
}

}  // namespace

Report BuildReport(const Comparison& comparison) {
  Report report;
  for (const MetricComparison& metric : comparison.metrics) {
    report.tables.push_back(BuildMetricTable(comparison, metric));
  }
  for (std::size_t f = 0; f < comparison.files.size(); ++f) {
    for (const std::string& unit : comparison.converted_time_units[f]) {
      report.notes.push_back(
          fmt::format("{}: times in {} are shown in ns/op", comparison.labels[f], unit));
    }
  }
  for (const UnfinishedRun& run : comparison.unfinished_runs) {
    report.notes.push_back(
        fmt::format("{}:{}: {} printed no result (failed or cut short); not counted",
                    comparison.labels[run.file], run.line, run.benchmark));
  }
  // The closing notes explain the timed and the counted columns separately, and each is added only
  // when the comparison has such a metric and at least two files. A single file has no delta, so
  // neither note would apply.
  bool any_timed = false;
  std::string counted_units;
  for (const MetricComparison& metric : comparison.metrics) {
    if (!metric.counted) any_timed = true;
    if (metric.counted) counted_units += (counted_units.empty() ? "" : ", ") + metric.unit;
  }
  if (comparison.files.size() > 1 && any_timed) {
    report.notes.push_back(fmt::format(
        "base: {}. delta: change of the median against the base, \"~\" when p > {} or "
        "untested (\"too few\": no test of these sample sizes can reach p <= {}). p: two-sided "
        "Mann-Whitney U test (twice the smaller tail), exact up to {} samples in all or when one "
        "side is small, else normal approximation with tie correction.",
        comparison.labels[0], kSignificance, kSignificance, kExactLimit));
  }
  if (comparison.files.size() > 1 && !counted_units.empty()) {
    report.notes.push_back(fmt::format(
        "{}: counted, not timed: no interval and no test; change and delta against the base {} "
        "are the exact differences of the figures as written.",
        counted_units, comparison.labels[0]));
  }
  return report;
}

}  // namespace korvid::compare
