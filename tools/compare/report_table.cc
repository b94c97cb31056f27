#include "tools/compare/report_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tools/compare/value_format.h"

namespace korvid::compare {
namespace {

std::string IntervalCell(const std::string& unit, const SeriesSummary& summary) {
  if (summary.samples.size() < 2) return "-";
  std::string cell = fmt::format("[{}, {}]", FormatValue(unit, summary.interval.low),
                                 FormatValue(unit, summary.interval.high));
  if (!summary.interval.reaches_level) cell += '*';
  return cell;
}

std::string DeltaCell(const Change& change) {
  if (!change.significant) return "~";
  return FormatDelta(change.delta);
}

std::string PCell(const Change& change) {
  if (!change.tested) return fmt::format("n<{}", kMinSamplesForTest);
  return FormatPValue(change.test.p_two_sided);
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
    const std::string spread =
        std::isinf(summary.relative_spread)
            ? std::string("not 0 with a median of 0")
            : fmt::format("{:.1f}% of the median", summary.relative_spread * 100);
    notes.push_back(fmt::format("noisy: {} in {}: interquartile range {} (over {:.0f}%)", benchmark,
                                file, spread, kNoisySpread * 100));
  }
  if (!summary.outliers.empty()) {
    std::string list;
    for (const Sample& sample : summary.outliers) {
      if (!list.empty()) list += ", ";
      // Show every digit when four would not tell the outlier from the median.
      const bool looks_like_median =
          FormatValue(unit, sample.value) == FormatValue(unit, summary.median);
      const std::string value = looks_like_median ? fmt::format("{} {}", sample.value, unit)
                                                  : FormatValue(unit, sample.value);
      list += fmt::format("{} (line {})", value, sample.line);
    }
    notes.push_back(fmt::format("outliers beyond 1.5 IQR: {} in {}: {}", benchmark, file, list));
  }
}

// One note for every sample count whose interval falls short of the level.
void AddShortIntervalNotes(const MetricComparison& metric, std::vector<std::string>& notes) {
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

ReportTable BuildMetricTable(const Comparison& comparison, const MetricComparison& metric) {
  const std::size_t file_count = comparison.files.size();
  ReportTable table;
  table.title = MetricTitle(metric.unit);
  table.header.push_back("benchmark");
  for (std::size_t f = 0; f < file_count; ++f) {
    table.header.push_back(file_count == 1 ? "median" : comparison.labels[f]);
    table.header.push_back(fmt::format("{:.0f}% CI", kConfidenceLevel * 100));
    table.header.push_back("n");
    if (f > 0) {
      table.header.push_back("delta");
      table.header.push_back("p");
    }
  }
  for (const ComparisonRow& row : metric.rows) {
    std::vector<std::string> cells{row.benchmark};
    std::vector<std::string> missing_from;
    for (std::size_t f = 0; f < file_count; ++f) {
      const auto& cell = row.cells[f];
      if (cell) {
        cells.push_back(FormatValue(metric.unit, cell->median));
        cells.push_back(IntervalCell(metric.unit, *cell));
        cells.push_back(std::to_string(cell->samples.size()));
        AddSeriesNotes(metric.unit, row.benchmark, comparison.labels[f], *cell, table.notes);
      } else {
        cells.insert(cells.end(), {"-", "-", "-"});
        missing_from.push_back(comparison.labels[f]);
      }
      if (f > 0) {
        const auto& change = row.changes[f];
        cells.push_back(change ? DeltaCell(*change) : "-");
        cells.push_back(change ? PCell(*change) : "-");
      }
    }
    for (const std::string& file : missing_from) {
      table.notes.push_back(fmt::format("missing: {} is not in {}", row.benchmark, file));
    }
    table.rows.push_back(std::move(cells));
  }
  if (metric.geomean && metric.geomean->benchmarks > 0) {
    std::vector<std::string> cells{"geomean"};
    for (std::size_t f = 0; f < file_count; ++f) {
      cells.push_back(FormatValue(metric.unit, metric.geomean->means[f]));
      cells.insert(cells.end(), {"", ""});
      if (f > 0) cells.insert(cells.end(), {FormatDelta(metric.geomean->deltas[f]), ""});
    }
    table.rows.push_back(std::move(cells));
  }
  AddShortIntervalNotes(metric, table.notes);
  if (metric.geomean && !metric.geomean->left_out.empty()) {
    std::string list;
    for (const std::string& name : metric.geomean->left_out)
      list += (list.empty() ? "" : ", ") + name;
    table.notes.push_back(fmt::format("geomean leaves out (a median of 0 or below): {}", list));
  }
  for (const UnmatchedBenchmark& unmatched : metric.unmatched) {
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
  for (const UnfinishedRun& run : comparison.unfinished_runs) {
    report.notes.push_back(
        fmt::format("{}:{}: {} printed no result (failed or cut short); not counted",
                    comparison.labels[run.file], run.line, run.benchmark));
  }
  if (comparison.files.size() > 1) {
    report.notes.push_back(
        fmt::format("base: {}. delta: change of the median against the base, \"~\" when p > {} or "
                    "untested. p: two-sided Mann-Whitney U test, exact up to {} samples in all, "
                    "else normal approximation with tie correction.",
                    comparison.labels[0], kSignificance, kExactLimit));
  }
  return report;
}

}  // namespace korvid::compare
