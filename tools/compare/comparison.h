// The comparison of one or more files of benchmark results, metric by
// metric: what the report and the plot show, computed once.
//
// Each (benchmark, file) pair gets its median, the order-statistic interval
// of the median, quartiles, outliers and relative spread. With two files or
// more the first is the base: every other file's median is compared with it
// (delta of medians, Mann-Whitney U), and a geometric-mean row sums up the
// benchmarks that every file holds. The test is made only when the sample
// sizes let it reach kSignificance at all (3 against 3 cannot: its smallest
// p is 0.1; 3 against 22 can). Counted metrics (metric_units.h) get no
// test: their figures barely vary from run to run of the same program, so
// the change itself is what matters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/compare/bench_file.h"
#include "tools/compare/mann_whitney.h"
#include "tools/compare/order_statistics.h"

namespace korvid::compare {

inline constexpr double kConfidenceLevel = 0.95;
// A difference counts when the two-sided p-value is at most this.
inline constexpr double kSignificance = 0.05;
// Quartile fences mean little below this many samples.
inline constexpr std::size_t kMinSamplesForOutliers = 4;
// Interquartile range over median above this marks a noisy series.
inline constexpr double kNoisySpread = 0.10;

struct SeriesSummary {
  std::vector<Sample> samples;  // in file order
  double median = 0;
  double min = 0;
  double max = 0;
  MedianInterval interval;
  Spread spread;
  double relative_spread = 0;  // IQR / |median|; infinite when the median is 0 and IQR is not
  bool noisy = false;
  std::vector<Sample> outliers;
};

struct Change {
  // false: a counted metric, or sizes that cannot reach kSignificance
  bool tested = false;
  bool counted = false;
  // (new median - base median) / |base median|; 0 when both are 0, NaN when
  // only the base median is 0.
  double delta = 0;
  UTest test;
  bool significant = false;
};

struct ComparisonRow {
  std::string benchmark;
  std::vector<std::optional<SeriesSummary>> cells;  // one per file
  std::vector<std::optional<Change>> changes;       // one per file; the base's is empty
};

struct GeomeanRow {
  std::vector<double> means;   // per file, geometric mean of the medians
  std::vector<double> deltas;  // per file, against the base; the base's is 0
  std::size_t benchmarks = 0;
  std::vector<std::string> left_out;  // in every file, but with a median that is not above 0
};

struct UnmatchedBenchmark {
  std::string benchmark;
  std::vector<std::size_t> files;        // indexes of the files that hold it
  std::vector<SeriesSummary> summaries;  // one per entry of files
};

struct MetricComparison {
  std::string unit;
  bool counted = false;  // IsCountedUnit(unit)
  std::vector<ComparisonRow> rows;
  std::optional<GeomeanRow> geomean;  // with two files or more, when any benchmark qualifies
  std::vector<UnmatchedBenchmark> unmatched;  // with two files or more: nothing to compare with
};

// A run that printed its name but no result: it failed or was cut short.
struct UnfinishedRun {
  std::size_t file = 0;
  std::string benchmark;
  std::size_t line = 0;
};

struct Comparison {
  std::vector<std::string> files;
  // Short names for tables and plots: the files' base names when they differ,
  // else the paths as given.
  std::vector<std::string> labels;
  std::vector<MetricComparison> metrics;  // in the order the units first appear
  std::vector<UnfinishedRun> unfinished_runs;
  // Per file, the time units other than ns/op it held (all shown in ns/op).
  std::vector<std::vector<std::string>> converted_time_units;
};

SeriesSummary Summarize(const std::vector<Sample>& samples);
// `counted`: the metric is counted, so the delta stands without a test.
Change CompareWithBase(const SeriesSummary& base, const SeriesSummary& other, bool counted = false);
Comparison Compare(const std::vector<BenchFile>& files);

}  // namespace korvid::compare
