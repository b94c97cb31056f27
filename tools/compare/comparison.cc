/*
 * Builds the comparison tables: per unit, a row for each benchmark with a summary per file and the
 * change against the first file, which is the base. Compare collects the units, then CompareMetric
 * looks up each benchmark in each file, calls Summarize and CompareWithBase, and finishes with the
 * geometric means. Vectors such as cells, changes, means and deltas are indexed by file position,
 * so index 0 is the base throughout.
 */
#include "tools/compare/comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/compare/geometric_mean.h"
#include "tools/compare/metric_units.h"

namespace korvid::compare {
namespace {

std::vector<double> Values(const std::vector<Sample>& samples) {
  std::vector<double> values;
  values.reserve(samples.size());
  for (const Sample& sample : samples) values.push_back(sample.value);
  return values;
}

// Null covers both a file without the benchmark and a benchmark without the unit.
const MetricSamples* FindMetric(const BenchFile& file, const std::string& benchmark,
                                const std::string& unit) {
  const BenchSeries* series = file.Find(benchmark);
  if (series == nullptr) return nullptr;
  for (const MetricSamples& metric : series->metrics) {
    if (metric.unit == unit) return &metric;
  }
  return nullptr;
}

template <typename T>
void AppendOnce(std::vector<T>& list, const T& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Uses only rows that have a median in each file, so that the means of all files cover the same
// benchmarks. A geometric mean needs positive values, so complete rows with a median of 0 or less
// are named in left_out instead.
std::optional<GeomeanRow> GeomeanOfComplete(const std::vector<ComparisonRow>& rows,
                                            std::size_t file_count) {
  GeomeanRow row;
  std::vector<std::vector<double>> medians(file_count);
  for (const ComparisonRow& comparison_row : rows) {
    bool everywhere = true, positive = true;
    for (const auto& cell : comparison_row.cells) {
      everywhere = everywhere && cell.has_value();
      positive = positive && cell.has_value() && cell->median > 0;
    }
    if (!everywhere) continue;
    if (!positive) {
      row.left_out.push_back(comparison_row.benchmark);
      continue;
    }
    for (std::size_t f = 0; f < file_count; ++f)
      medians[f].push_back(comparison_row.cells[f]->median);
    ++row.benchmarks;
  }
  // With no complete row there is nothing to report. If complete rows exist but all were left out,
  // the row is kept with zeros so that their names still reach the caller.
  if (row.benchmarks == 0 && row.left_out.empty()) return std::nullopt;
  for (std::size_t f = 0; f < file_count; ++f) {
    row.means.push_back(row.benchmarks ? GeometricMean(medians[f]) : 0.0);
    // The base mean is above 0 because only positive medians went in. Base medians 100 and 400
    // give 200, new medians 100 and 100 give 100, so the delta is -0.5.
    row.deltas.push_back(row.benchmarks ? row.means[f] / row.means[0] - 1 : 0.0);
  }
  return row;
}

MetricComparison CompareMetric(const std::vector<BenchFile>& files, const std::string& unit) {
  MetricComparison metric;
  metric.unit = unit;
  metric.counted = IsCountedUnit(unit);
  std::vector<std::string> names;  // the base's order, then the others'
  for (const BenchFile& file : files) {
    for (const BenchSeries& series : file.benchmarks) {
      if (FindMetric(file, series.name, unit) != nullptr) AppendOnce(names, series.name);
    }
  }
  for (const std::string& name : names) {
    ComparisonRow row;
    row.benchmark = name;
    std::vector<std::size_t> holders;
    for (std::size_t f = 0; f < files.size(); ++f) {
      const MetricSamples* samples = FindMetric(files[f], name, unit);
      if (samples == nullptr) {
        // The empty cell keeps later files at their own index.
        row.cells.emplace_back();
      } else {
        row.cells.push_back(Summarize(samples->samples));
        holders.push_back(f);
      }
    }
    // With several files a row needs the base and at least one other. A benchmark found only in
    // files 1 and 2 is unmatched, since there is no base to measure against.
    const bool compared = files.size() == 1 || (row.cells[0].has_value() && holders.size() > 1);
    if (!compared) {
      UnmatchedBenchmark unmatched{name, holders, {}};
      // The cells can be moved out because this row is discarded. The summaries follow the order
      // of `holders`.
      for (std::size_t f : holders) unmatched.summaries.push_back(std::move(*row.cells[f]));
      metric.unmatched.push_back(std::move(unmatched));
      continue;
    }
    row.changes.resize(files.size());
    for (std::size_t f = 1; f < files.size(); ++f) {
      if (row.cells[f]) {
        row.changes[f] = CompareWithBase(*row.cells[0], *row.cells[f], metric.counted);
      }
    }
    metric.rows.push_back(std::move(row));
  }
  if (files.size() > 1) metric.geomean = GeomeanOfComplete(metric.rows, files.size());
  return metric;
}

std::vector<std::string> FileLabels(const std::vector<std::string>& paths) {
  std::vector<std::string> labels;
  for (const std::string& path : paths) {
    const std::size_t slash = path.rfind('/');
    labels.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      // One clash switches all labels to full paths: "old/b.txt" and "new/b.txt" would both read
      // "b.txt". The same path given twice keeps its short label.
      if (labels[i] == labels[j] && paths[i] != paths[j]) return paths;
    }
  }
  return labels;
}

}  // namespace

// Needs at least one sample, because the minimum and maximum are dereferenced unchecked. Parsed
// files meet this, as AddResult gives each metric a sample when it creates the series.
SeriesSummary Summarize(const std::vector<Sample>& samples) {
  SeriesSummary summary;
  summary.samples = samples;
  const std::vector<double> values = Values(samples);
  summary.median = Median(values);
  const auto [min, max] = std::minmax_element(values.begin(), values.end());
  summary.min = *min;
  summary.max = *max;
  summary.interval = MedianConfidenceInterval(values, kConfidenceLevel);
  summary.spread = QuartileSpread(values);
  const double iqr = summary.spread.q3 - summary.spread.q1;
  // Testing for a zero range first avoids 0/0 when all values are 0. Otherwise quartiles 90 and
  // 110 around a median of 100 give 0.2, and a zero median gives infinity, which counts as noisy
  // from two samples on.
  if (iqr == 0) {
    summary.relative_spread = 0;
  } else if (summary.median == 0) {
    summary.relative_spread = std::numeric_limits<double>::infinity();
  } else {
    summary.relative_spread = iqr / std::fabs(summary.median);
  }
  summary.noisy = samples.size() >= 2 && summary.relative_spread > kNoisySpread;
  if (samples.size() >= kMinSamplesForOutliers) {
    // `values` keeps the order of `samples`, so an index into one is valid for the other and
    // brings the line number along.
    for (std::size_t index : summary.spread.outliers) summary.outliers.push_back(samples[index]);
  }
  return summary;
}

Change CompareWithBase(const SeriesSummary& base, const SeriesSummary& other, bool counted) {
  Change change;
  if (base.median == 0) {
    // A change from zero to something else has no ratio, so it is NaN. NaN compares unequal to 0,
    // which makes such a change significant for counted units below.
    change.delta = other.median == 0 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
  } else {
    // Dividing by the absolute value keeps the sign meaningful for negative medians: from -10 to
    // -5 is +0.5, a rise.
    change.delta = (other.median - base.median) / std::fabs(base.median);
  }
  // For counted units any difference in the medians is significant, and no test is run.
  if (counted) {
    change.counted = true;
    change.significant = change.delta != 0;
    return change;
  }
  // With too few samples even complete separation cannot reach significance: three against three
  // gives at best p = 2/20 = 0.1. The change then keeps its delta but stays untested.
  if (SmallestTwoSidedP(other.samples.size(), base.samples.size()) > kSignificance) return change;
  change.tested = true;
  // The new file first: a small p_less means the new values tend to be lower.
  change.test = MannWhitneyU(Values(other.samples), Values(base.samples));
  change.significant = change.test.p_two_sided <= kSignificance;
  return change;
}

Comparison Compare(const std::vector<BenchFile>& files) {
  Comparison comparison;
  // Units keep the order in which they are first seen across the files, which sets the order of
  // the metrics.
  std::vector<std::string> units;
  for (std::size_t f = 0; f < files.size(); ++f) {
    comparison.files.push_back(files[f].path);
    for (const BenchSeries& series : files[f].benchmarks) {
      for (const MetricSamples& metric : series.metrics) AppendOnce(units, metric.unit);
    }
    comparison.converted_time_units.push_back(files[f].converted_time_units);
    for (const auto& [name, line] : files[f].unfinished_runs) {
      comparison.unfinished_runs.push_back({f, name, line});
    }
  }
  // The labels are derived from comparison.files, so this has to follow the loop that fills it.
  comparison.labels = FileLabels(comparison.files);
  for (const std::string& unit : units) comparison.metrics.push_back(CompareMetric(files, unit));
  return comparison;
}

}  // namespace korvid::compare
