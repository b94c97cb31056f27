// Medians, quantiles, the order-statistic interval of the median and the
// quartile fences, against values worked out by hand.
#include "tools/compare/order_statistics.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/support/case_names.h"

namespace {

using namespace korvid::compare;

std::vector<double> OneTo(int n) {
  std::vector<double> values(static_cast<std::size_t>(n));
  std::iota(values.rbegin(), values.rend(), 1.0);  // descending: the functions sort
  return values;
}

TEST(OrderStatisticsTest, MedianAndQuantiles) {
  EXPECT_EQ(Median(std::vector<double>{7}), 7);
  EXPECT_EQ(Median(std::vector<double>{3, 1, 2}), 2);
  EXPECT_EQ(Median(std::vector<double>{4, 1, 3, 2}), 2.5);
  // h = (n - 1) q = 2.25 over 1..10: 3 + 0.25.
  EXPECT_DOUBLE_EQ(Quantile(OneTo(10), 0.25), 3.25);
  EXPECT_DOUBLE_EQ(Quantile(OneTo(10), 0.75), 7.75);
  EXPECT_EQ(Quantile(OneTo(10), 0), 1);
  EXPECT_EQ(Quantile(OneTo(10), 1), 10);
}

// Coverage of [x(k), x(n+1-k)] is 1 - 2 P(B <= k-1), B ~ Binomial(n, 1/2),
// summed by hand from the binomial coefficients:
//   n = 5:  P(B <= 0) = 1/32, so k = 1 covers 30/32 = 0.9375 (short of 95%)
//   n = 6:  P(B <= 0) = 1/64: k = 1 covers 0.96875; P(B <= 1) = 7/64 gives 0.78125
//   n = 10: P(B <= 1) = 11/1024: k = 2 covers 1002/1024; P(B <= 2) = 56/1024 gives 0.89
//   n = 20: P(B <= 5) = 21700/2^20: k = 6 covers 0.958611; P(B <= 6) = 60460/2^20 gives 0.88
struct IntervalCase {
  int n;
  std::size_t k;
  double level;
  bool reaches;
};

class MedianIntervalTest : public testing::TestWithParam<IntervalCase> {};

TEST_P(MedianIntervalTest, PicksTheNarrowestIntervalThatCovers95Percent) {
  const IntervalCase& c = GetParam();
  const MedianInterval interval = MedianConfidenceInterval(OneTo(c.n), 0.95);
  EXPECT_EQ(interval.k, c.k);
  EXPECT_EQ(interval.low, static_cast<double>(c.k));
  EXPECT_EQ(interval.high, static_cast<double>(static_cast<std::size_t>(c.n) + 1 - c.k));
  EXPECT_NEAR(interval.level, c.level, 1e-12);
  EXPECT_EQ(interval.reaches_level, c.reaches);
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, MedianIntervalTest,
    testing::Values(IntervalCase{5, 1, 30.0 / 32, false}, IntervalCase{6, 1, 62.0 / 64, true},
                    IntervalCase{10, 2, 1002.0 / 1024, true},
                    IntervalCase{20, 6, 1 - 2 * 21700.0 / 1048576, true}),
    testsupport::CaseNames([](const IntervalCase& c) {
      return testsupport::Numbered({{"n", c.n}, {"k", static_cast<long long>(c.k)}});
    }));

TEST(OrderStatisticsTest, IntervalOfOneValueIsThatValue) {
  const MedianInterval interval = MedianConfidenceInterval(std::vector<double>{42}, 0.95);
  EXPECT_EQ(interval.low, 42);
  EXPECT_EQ(interval.high, 42);
  EXPECT_EQ(interval.level, 0);
  EXPECT_FALSE(interval.reaches_level);
}

TEST(OrderStatisticsTest, IntervalOfTiedValues) {
  const MedianInterval interval =
      MedianConfidenceInterval(std::vector<double>{5, 5, 5, 5, 5, 5, 9, 5, 5, 1}, 0.95);
  EXPECT_EQ(interval.low, 5);
  EXPECT_EQ(interval.high, 5);
}

TEST(OrderStatisticsTest, OutliersLieBeyondOneAndAHalfInterquartileRanges) {
  // 200..208 and 300: Q1 = 202.25, Q3 = 206.75, IQR = 4.5, fences 195.5 and 213.5.
  const std::vector<double> values{204, 200, 300, 203, 201, 207, 202, 206, 205, 208};
  const Spread spread = QuartileSpread(values);
  EXPECT_DOUBLE_EQ(spread.q1, 202.25);
  EXPECT_DOUBLE_EQ(spread.q3, 206.75);
  EXPECT_DOUBLE_EQ(spread.low_fence, 195.5);
  EXPECT_DOUBLE_EQ(spread.high_fence, 213.5);
  EXPECT_EQ(spread.outliers, std::vector<std::size_t>{2});
  // Both ends, and nothing for equal values.
  EXPECT_EQ(QuartileSpread(std::vector<double>{-50, 10, 11, 12, 13, 14, 90}).outliers,
            (std::vector<std::size_t>{0, 6}));
  EXPECT_TRUE(QuartileSpread(std::vector<double>{3, 3, 3, 3}).outliers.empty());
}

}  // namespace
