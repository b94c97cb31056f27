// What the comparison computes from parsed files: which benchmarks are
// compared, deltas and tests against the base, the geometric-mean row, and
// the benchmarks left apart.
#include "tools/compare/comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/compare/mann_whitney.h"

namespace {

using namespace korvid::compare;

// Drops the line numbers, because MannWhitneyU takes bare values.
std::vector<double> Values(const std::vector<Sample>& samples) {
  std::vector<double> values;
  for (const Sample& sample : samples) values.push_back(sample.value);
  return values;
}

// Builds a parsed file from text that must be valid. EXPECT is used because ASSERT returns without
// a value and so cannot stand in a function that returns one. The path matters too, since the
// comparison makes its labels from it.
BenchFile File(const std::string& path, const std::string& text) {
  auto file = ParseBenchText(text, path);
  EXPECT_TRUE(file.ok()) << file.error();
  return std::move(file).value();
}

// One result line per time, each with the same B/op figure. std::to_string writes six decimals
// (10.5 becomes "10.500000"), so times with finer digits would be rounded before they are parsed.
std::string Lines(const std::string& name, const std::vector<double>& ns, double bytes) {
  std::string text;
  for (double v : ns)
    text += name + "\t100\t" + std::to_string(v) + " ns/op\t" + std::to_string(bytes) + " B/op\n";
  return text;
}

// Returns null for a benchmark without a row, such as one listed as unmatched; the callers
// dereference at once and so may ask only for compared ones. The pointer goes into metric.rows and
// lasts no longer than the comparison.
const ComparisonRow* Row(const MetricComparison& metric, const std::string& name) {
  for (const ComparisonRow& row : metric.rows) {
    if (row.benchmark == name) return &row;
  }
  return nullptr;
}

TEST(ComparisonTest, ComparesEveryFileWithTheBase) {
  const std::vector<double> base_fast{98, 99, 100, 101, 102};
  const std::vector<double> slower{118, 119, 120, 121, 122};
  const Comparison c = Compare({
      File("old/run.txt", Lines("BenchmarkA-2", base_fast, 0) +
                              Lines("BenchmarkB-2", {10, 11, 12, 13}, 64) +
                              Lines("BenchmarkOld-2", {5}, 0)),
      File("new/run.txt", Lines("BenchmarkA-2", slower, 0) +
                              Lines("BenchmarkB-2", {10.5, 11.5, 12.5}, 64) +
                              Lines("BenchmarkNew-2", {7, 8}, 0)),
      File("third.txt", Lines("BenchmarkA-2", base_fast, 0) + Lines("BenchmarkNew-2", {9}, 0)),
  });
  // Equal base names: the labels fall back to the paths.
  EXPECT_EQ(c.labels, (std::vector<std::string>{"old/run.txt", "new/run.txt", "third.txt"}));
  ASSERT_EQ(c.metrics.size(), 2u);
  const MetricComparison& time = c.metrics[0];
  EXPECT_EQ(time.unit, "ns/op");
  // A row needs the base and at least one other file. Old is only in the base, and New is in both
  // other files but not in the base, so A and B remain.
  ASSERT_EQ(time.rows.size(), 2u);

  // Cells and changes are indexed by file, in the order given to Compare; 0 is the base, and
  // changes[i] sets file i against it.
  const ComparisonRow& a = *Row(time, "BenchmarkA-2");
  EXPECT_EQ(a.cells[1]->median, 120);
  EXPECT_DOUBLE_EQ(a.changes[1]->delta, 0.2);
  EXPECT_TRUE(a.changes[1]->tested);
  EXPECT_TRUE(a.changes[1]->significant);  // 5 against 5 separated: p = 2/252
  // With 5 against 5 there are C(10, 5) = 252 ways to split the ranks, and complete separation is
  // the most extreme one in each direction.
  EXPECT_DOUBLE_EQ(a.changes[1]->test.p_two_sided, 2.0 / 252);
  EXPECT_EQ(a.changes[2]->delta, 0);
  EXPECT_FALSE(a.changes[2]->significant);

  const ComparisonRow& b = *Row(time, "BenchmarkB-2");
  // For 4 against 3 samples the smallest possible p is 2 / C(7, 3) = 2/35 = 0.057, above 0.05, so
  // a test could not succeed.
  EXPECT_FALSE(b.changes[1]->tested);  // 3 samples in the new file
  EXPECT_FALSE(b.changes[1]->significant);
  EXPECT_FALSE(b.cells[2].has_value());  // not in the third file
  EXPECT_FALSE(b.changes[2].has_value());

  // Only A is in every file.
  ASSERT_TRUE(time.geomean.has_value());
  EXPECT_EQ(time.geomean->benchmarks, 1u);
  // A tolerance is needed because a geometric mean goes through rounding even for a single
  // benchmark.
  EXPECT_NEAR(time.geomean->deltas[1], 0.2, 1e-12);

  ASSERT_EQ(time.unmatched.size(), 2u);
  EXPECT_EQ(time.unmatched[0].benchmark, "BenchmarkOld-2");
  EXPECT_EQ(time.unmatched[0].files, std::vector<std::size_t>{0});
  EXPECT_EQ(time.unmatched[1].benchmark, "BenchmarkNew-2");
  // Being in two files does not help New: without a base value there is nothing to compare with.
  EXPECT_EQ(time.unmatched[1].files, (std::vector<std::size_t>{1, 2}));

  // B/op: A's medians are 0, so the geomean leaves it out; B is not everywhere.
  const MetricComparison& bytes = c.metrics[1];
  ASSERT_TRUE(bytes.geomean.has_value());
  EXPECT_EQ(bytes.geomean->benchmarks, 0u);
  // A zero median would force the whole geometric mean to 0. Left_out names only benchmarks
  // dropped for that reason; B, missing from the third file, is not listed. The row exists even
  // with no benchmark left in it.
  EXPECT_EQ(bytes.geomean->left_out, std::vector<std::string>{"BenchmarkA-2"});
}

TEST(ComparisonTest, GeometricMeanOfRatios) {
  // Medians 100 -> 200 and 400 -> 200: ratios 2 and 1/2, geomean ratio 1.
  const Comparison c = Compare({
      File("a.txt", Lines("BenchmarkX", {100, 100, 100, 100}, 1) +
                        Lines("BenchmarkY", {400, 400, 400, 400}, 1)),
      File("b.txt", Lines("BenchmarkX", {200, 200, 200, 200}, 1) +
                        Lines("BenchmarkY", {200, 200, 200, 200}, 1)),
  });
  const GeomeanRow& row = *c.metrics[0].geomean;
  EXPECT_EQ(row.benchmarks, 2u);
  // sqrt(100 * 400) = 200 in the first file, and 200 in the second.
  EXPECT_DOUBLE_EQ(row.means[0], 200);
  EXPECT_DOUBLE_EQ(row.means[1], 200);
  EXPECT_NEAR(row.deltas[1], 0, 1e-12);
}

// From 0 to 8 there is no ratio, so the delta is NaN and not infinity; callers have to check for
// it. From 0 to 0 counts as no change, and from 8 to 0 is an ordinary -100%.
TEST(ComparisonTest, DeltaAgainstAZeroMedian) {
  SeriesSummary zero = Summarize({{0, 1}, {0, 2}, {0, 3}, {0, 4}});
  SeriesSummary some = Summarize({{8, 1}, {8, 2}, {9, 3}, {8, 4}});
  EXPECT_TRUE(std::isnan(CompareWithBase(zero, some).delta));
  EXPECT_EQ(CompareWithBase(zero, zero).delta, 0);
  EXPECT_DOUBLE_EQ(CompareWithBase(some, zero).delta, -1);
}

// Samples are given as {value, line} and need not be sorted. Quartiles are interpolated between
// neighbours: of ten sorted values the lower one lies at position 0.25 * 9 = 2.25, so 110 + 0.25 *
// 10 = 112.5.
TEST(ComparisonTest, SpreadAndOutliers) {
  // 90..200: median 140, IQR 167.5 - 112.5 = 55, 39% of the median.
  const SeriesSummary noisy = Summarize({{100, 1},
                                         {150, 2},
                                         {120, 3},
                                         {180, 4},
                                         {90, 5},
                                         {200, 6},
                                         {110, 7},
                                         {170, 8},
                                         {130, 9},
                                         {160, 10}});
  EXPECT_EQ(noisy.median, 140);
  EXPECT_DOUBLE_EQ(noisy.relative_spread, 55.0 / 140);
  EXPECT_TRUE(noisy.noisy);
  EXPECT_TRUE(noisy.outliers.empty());
  const SeriesSummary quiet = Summarize({{204, 1},
                                         {200, 2},
                                         {300, 3},
                                         {203, 4},
                                         {201, 5},
                                         {207, 6},
                                         {202, 7},
                                         {206, 8},
                                         {205, 9},
                                         {208, 10}});
  // One far value does not make a series noisy, since the spread uses only the quartiles: 206.75 -
  // 202.25 = 4.5, about 2% of the median 204.5. The 300 is reported as an outlier instead, with
  // its line.
  EXPECT_FALSE(quiet.noisy);
  ASSERT_EQ(quiet.outliers.size(), 1u);
  EXPECT_EQ(quiet.outliers[0].value, 300);
  EXPECT_EQ(quiet.outliers[0].line, 3u);
  // Too few samples for fences.
  EXPECT_TRUE(Summarize({{1, 1}, {2, 2}, {100, 3}}).outliers.empty());
}

// The test is made exactly when the sizes allow a p of 0.05 or less: then
// two separated samples are significant, and otherwise even they are not.
struct SizeCase {
  std::size_t base, other;
  bool tested;
};

class TestBySizeTest : public testing::TestWithParam<SizeCase> {};

// Values one apart from first, without ties, on lines counted from 1.
std::vector<Sample> Samples(std::size_t count, double first) {
  std::vector<Sample> samples;
  for (std::size_t i = 0; i < count; ++i)
    samples.push_back({first + static_cast<double>(i), i + 1});
  return samples;
}

// The base starts at 1000 and the other at 2000, so the groups stay apart as long as the base has
// no more than 1000 samples. Under full separation, tested and significant must agree.
TEST_P(TestBySizeTest, TestsWheneverSeparationCanBeSignificant) {
  const SizeCase& c = GetParam();
  // Every new sample above every base sample.
  const Change change =
      CompareWithBase(Summarize(Samples(c.base, 1000)), Summarize(Samples(c.other, 2000)));
  EXPECT_EQ(change.tested, c.tested);
  EXPECT_EQ(change.significant, c.tested);
  // Calls the test directly, past the size rule in CompareWithBase, to show that the rule skips
  // exactly those sizes where even this best case stays above kSignificance.
  const UTest separated =
      MannWhitneyU(Values(Samples(c.other, 2000)), Values(Samples(c.base, 1000)));
  EXPECT_EQ(separated.p_two_sided <= kSignificance, c.tested) << separated.p_two_sided;
}

// The smallest p is 2 / C(base + other, base), and the cases sit on both sides of the limit: 3 and
// 4 give 2/35 = 0.057, 3 and 5 give 2/56 = 0.036; 2 and 7 give 2/36 = 0.056, 2 and 8 give 2/45 =
// 0.044. With 38 and 1 it is 2/39 = 0.051, while 1 and 39 give 2/40, exactly 0.05, which still
// counts as significant.
INSTANTIATE_TEST_SUITE_P(Sizes, TestBySizeTest,
                         testing::Values(SizeCase{22, 3, true},  // 2 / C(25, 3) = 0.00087
                                         SizeCase{3, 22, true}, SizeCase{3, 3, false},
                                         SizeCase{3, 4, false}, SizeCase{4, 3, false},
                                         SizeCase{3, 5, true}, SizeCase{2, 7, false},
                                         SizeCase{2, 8, true}, SizeCase{38, 1, false},
                                         SizeCase{1, 39, true}, SizeCase{1, 1, false}),
                         [](const testing::TestParamInfo<SizeCase>& param) {
                           return "base" + std::to_string(param.param.base) + "_new" +
                                  std::to_string(param.param.other);
                         });

TEST(ComparisonTest, TwentyTwoAgainstThreeAllAboveIsACleanChange) {
  const Change change = CompareWithBase(Summarize(Samples(22, 1000)), Summarize(Samples(3, 1300)));
  ASSERT_TRUE(change.tested);
  // The p must come from counting the C(25, 3) = 2300 splits, not from a normal approximation.
  EXPECT_TRUE(change.test.exact);
  EXPECT_DOUBLE_EQ(change.test.p_two_sided, 2.0 / 2300);
}

// A metric a file does not hold is missing there, not 0; the same time in
// another unit is the same metric.
TEST(ComparisonTest, MissingMetricsStayMissingAndTimeUnitsMeet) {
  const Comparison c = Compare({
      File("ns.txt", "BenchmarkA-2\t100\t17000 ns/op\nBenchmarkA-2\t100\t17010 ns/op\n"),
      File("us.txt", "BenchmarkA-2\t100\t18 us/op\nBenchmarkA-2\t100\t18.01 us/op\n"),
      File("counted.txt", "BenchmarkA-2\t1000\t31.02 instructions/op\n"),
  });
  ASSERT_EQ(c.metrics.size(), 2u);
  const MetricComparison& time = c.metrics[0];
  EXPECT_EQ(time.unit, "ns/op");
  ASSERT_EQ(time.rows.size(), 1u);
  // 18 and 18.01 us/op become 18000 and 18010 ns/op, and the median lies halfway.
  EXPECT_DOUBLE_EQ(time.rows[0].cells[1]->median, 18005);
  EXPECT_FALSE(time.rows[0].cells[2].has_value());
  // Indexed by file; keeps the unit as it was written, since the metric itself now only says
  // ns/op.
  EXPECT_EQ(c.converted_time_units[1], std::vector<std::string>{"us/op"});
  EXPECT_EQ(c.metrics[1].unit, "instructions/op");
  // Only the third file has instructions/op, so there is no base value and the benchmark is
  // unmatched for this metric, though its time is compared.
  ASSERT_EQ(c.metrics[1].unmatched.size(), 1u);
  EXPECT_EQ(c.metrics[1].unmatched[0].files, std::vector<std::size_t>{2});
}

// Counted figures: the change is exact and gets no test, however many
// samples there are.
TEST(ComparisonTest, CountedMetricsChangeWithoutATest) {
  const std::string before = "BenchmarkA-2\t1000\t31.02 instructions/op\t0.30 branch-misses/op\n";
  std::string after;
  for (int i = 0; i < 10; ++i)
    after += "BenchmarkA-2\t1000\t29.50 instructions/op\t0.30 branch-misses/op\n";
  const Comparison c = Compare({File("before.txt", before), File("after.txt", after)});
  ASSERT_EQ(c.metrics.size(), 2u);
  for (const MetricComparison& metric : c.metrics) {
    EXPECT_TRUE(metric.counted) << metric.unit;
    const Change& change = *metric.rows[0].changes[1];
    EXPECT_TRUE(change.counted);
    EXPECT_FALSE(change.tested);
  }
  EXPECT_DOUBLE_EQ(c.metrics[0].rows[0].changes[1]->delta, (29.50 - 31.02) / 31.02);
  // Significant does not imply tested: for counted metrics a drop of 4.9% is significant without a
  // p value, while the unchanged branch-misses/op is not. Code that reads test must look at tested
  // first.
  EXPECT_TRUE(c.metrics[0].rows[0].changes[1]->significant);
  EXPECT_FALSE(c.metrics[1].rows[0].changes[1]->significant);
}

}  // namespace
