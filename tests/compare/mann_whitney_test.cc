// The U test against values worked out independently of this code. Each
// case names its source.
#include "tools/compare/mann_whitney.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/support/case_names.h"

namespace {

using korvid::compare::kExactLimit;
using korvid::compare::MannWhitneyU;
using korvid::compare::UTest;

std::vector<double> Range(double first, std::size_t count) {
  std::vector<double> values(count);
  std::iota(values.begin(), values.end(), first);
  return values;
}

// Two samples without ties whose U is exactly u: each value of the first
// sample sits just above some number of the second's values (0 .. n-1), so
// U is the sum of those numbers. x holds m values, y n.
void SamplesWithU(std::size_t m, std::size_t n, std::size_t u, std::vector<double>& x,
                  std::vector<double>& y) {
  y = Range(0, n);
  x.clear();
  for (std::size_t i = 0; i < m; ++i) {
    const std::size_t above = std::min(u, n);
    u -= above;
    // Distinct within a gap of y: ties inside x would change the exact
    // distribution (it is taken given the ties).
    x.push_back(static_cast<double>(above) - 0.5 + 0.01 * static_cast<double>(i));
  }
}

// Critical values of U for a two-sided test at alpha = 0.05, from the
// standard Mann-Whitney table (as printed in Siegel & Castellan,
// "Nonparametric Statistics for the Behavioral Sciences", and most
// statistics textbooks): the largest u with P(U <= u) <= 0.025. So at the
// critical value the two-sided p is at most 0.05, one above it more.
struct CriticalCase {
  std::size_t m, n, critical;
};

class CriticalValueTest : public testing::TestWithParam<CriticalCase> {};

TEST_P(CriticalValueTest, TwoSidedPCrossesFivePercentAtTheTablesValue) {
  const CriticalCase& c = GetParam();
  std::vector<double> x, y;
  SamplesWithU(c.m, c.n, c.critical, x, y);
  const UTest at = MannWhitneyU(x, y);
  ASSERT_EQ(at.u, static_cast<double>(c.critical));
  ASSERT_TRUE(at.exact);
  EXPECT_LE(at.p_two_sided, 0.05);
  SamplesWithU(c.m, c.n, c.critical + 1, x, y);
  const UTest above = MannWhitneyU(x, y);
  ASSERT_EQ(above.u, static_cast<double>(c.critical + 1));
  EXPECT_GT(above.p_two_sided, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Table, CriticalValueTest,
                         testing::Values(CriticalCase{4, 4, 0}, CriticalCase{3, 5, 0},
                                         CriticalCase{4, 6, 2}, CriticalCase{5, 5, 2},
                                         CriticalCase{5, 10, 8}, CriticalCase{6, 6, 5},
                                         CriticalCase{7, 7, 8}, CriticalCase{8, 8, 13},
                                         CriticalCase{9, 9, 17}, CriticalCase{10, 10, 23},
                                         CriticalCase{20, 20, 127}),
                         testsupport::CaseNames([](const CriticalCase& c) {
                           return testsupport::Numbered({{"m", static_cast<long long>(c.m)},
                                                         {"n", static_cast<long long>(c.n)}});
                         }));

// The whole exact distribution of U for 3 against 3 (20 equally likely
// splits), counted by hand: U = 0..9 occurs 1,1,2,3,3,3,3,2,1,1 times.
TEST(MannWhitneyTest, HandCountedDistributionForThreeAgainstThree) {
  const int counts[] = {1, 1, 2, 3, 3, 3, 3, 2, 1, 1};
  int below = 0;
  for (std::size_t u = 0; u <= 9; ++u) {
    std::vector<double> x, y;
    SamplesWithU(3, 3, u, x, y);
    below += counts[u];
    const UTest test = MannWhitneyU(x, y);
    EXPECT_DOUBLE_EQ(test.p_less, below / 20.0) << "U = " << u;
    EXPECT_DOUBLE_EQ(test.p_greater, (20 - below + counts[u]) / 20.0) << "U = " << u;
  }
}

// One-sided: the example of Hollander & Wolfe (1973, p. 69) that R's
// wilcox.test documentation reproduces, alternative "greater":
// W = 35, p-value = 0.1272.
TEST(MannWhitneyTest, HollanderWolfeOneSidedExample) {
  const std::vector<double> x{0.80, 0.83, 1.89, 1.04, 1.45, 1.38, 1.91, 1.64, 0.73, 1.46};
  const std::vector<double> y{1.15, 0.88, 0.90, 0.74, 1.21};
  const UTest test = MannWhitneyU(x, y);
  EXPECT_EQ(test.u, 35);
  EXPECT_TRUE(test.exact);
  EXPECT_NEAR(test.p_greater, 0.1272, 5e-5);
  EXPECT_NEAR(test.p_two_sided, 2 * 0.1272, 1e-4);
  // The same samples the other way round mirror U and the tails.
  const UTest mirrored = MannWhitneyU(y, x);
  EXPECT_EQ(mirrored.u, 10 * 5 - 35);
  EXPECT_DOUBLE_EQ(mirrored.p_less, test.p_greater);
}

// Complete separation, the most one-sided case: every new value below
// every base value. P(U = 0) = 1 / C(m + n, m).
TEST(MannWhitneyTest, CompleteSeparation) {
  const UTest test = MannWhitneyU(Range(0, 10), Range(100, 10));
  EXPECT_EQ(test.u, 0);
  EXPECT_DOUBLE_EQ(test.p_less, 1.0 / 184756);  // C(20, 10)
  EXPECT_EQ(test.p_greater, 1);
  EXPECT_DOUBLE_EQ(test.p_two_sided, 2.0 / 184756);
}

// Ties, exact given the ties, enumerated by hand. x = {1, 2, 2},
// y = {2, 3, 3}: midranks 1 -> 1, 2 -> 3, 3 -> 5.5; x's rank sum is 7, U = 1.
// Of the C(6, 3) = 20 splits, the rank sums are 7 (3 ways), 9 (1), 9.5 (6),
// 11.5 (6), 12 (1), 14 (3): P(sum <= 7) = 3/20.
TEST(MannWhitneyTest, TiesHandEnumerated) {
  const UTest test = MannWhitneyU(std::vector<double>{1, 2, 2}, std::vector<double>{2, 3, 3});
  EXPECT_EQ(test.u, 1);
  EXPECT_TRUE(test.exact);
  EXPECT_DOUBLE_EQ(test.p_less, 3.0 / 20);
  EXPECT_DOUBLE_EQ(test.p_greater, 1);
  EXPECT_DOUBLE_EQ(test.p_two_sided, 6.0 / 20);
}

TEST(MannWhitneyTest, AllValuesEqualGiveNoEvidence) {
  const std::vector<double> four(4, 4096.0), many(40, 4096.0);
  for (const auto* sample : {&four, &many}) {
    const UTest test = MannWhitneyU(*sample, *sample);
    EXPECT_EQ(test.u, static_cast<double>(sample->size() * sample->size()) / 2);
    EXPECT_EQ(test.p_two_sided, 1);
  }
}

// Normal approximation with tie correction and continuity correction: R's
// wilcox.test documentation example on the airquality data, Ozone in May
// against August (missing values left out, 26 against 26, many ties):
// W = 127.5, p-value = 0.0001208.
TEST(MannWhitneyTest, NormalApproximationWithTiesAirqualityExample) {
  const std::vector<double> may{41, 36, 12, 18, 28, 23, 19, 8, 7,  16, 11, 14,  18,
                                14, 34, 6,  30, 11, 1,  11, 4, 32, 23, 45, 115, 37};
  const std::vector<double> august{39, 9,  16, 78, 35, 66, 122, 89,  110, 44, 28,  65, 22,
                                   59, 23, 31, 44, 21, 9,  45,  168, 73,  76, 118, 84, 85};
  ASSERT_GT(may.size() + august.size(), kExactLimit);
  const UTest test = MannWhitneyU(may, august);
  EXPECT_FALSE(test.exact);
  EXPECT_EQ(test.u, 127.5);
  EXPECT_NEAR(test.p_two_sided, 0.0001208, 5e-8);
}

// The largest exact case: 25 against 25, U = 200 (no ties). The exact
// two-sided p is 0.028881, counted in a separate script with the recurrence
// c(m, n, u) = c(m-1, n, u-n) + c(m, n-1, u) of Mann & Whitney (1947); the
// normal approximation would give 0.02977, so this also tells them apart.
TEST(MannWhitneyTest, ExactAtTheLimit) {
  std::vector<double> x, y;
  SamplesWithU(25, 25, 200, x, y);
  const UTest test = MannWhitneyU(x, y);
  EXPECT_TRUE(test.exact);
  EXPECT_EQ(test.u, 200);
  EXPECT_NEAR(test.p_two_sided, 0.028881, 1e-6);
}

// One sample against many, past kExactLimit in all: still exact, where the
// normal approximation (p = 0.09 for 1 against 100) would hide a change
// that the exact test finds (p = 2 / 101). Either order gives the same p.
TEST(MannWhitneyTest, ExactForOneAgainstMany) {
  const std::vector<double> one{1000};
  const UTest above = MannWhitneyU(one, Range(0, 100));
  EXPECT_TRUE(above.exact);
  EXPECT_DOUBLE_EQ(above.p_greater, 1.0 / 101);
  EXPECT_DOUBLE_EQ(above.p_two_sided, 2.0 / 101);
  const UTest below = MannWhitneyU(Range(0, 100), one);
  EXPECT_TRUE(below.exact);
  EXPECT_DOUBLE_EQ(below.p_less, 1.0 / 101);
  EXPECT_DOUBLE_EQ(below.p_greater, 1);
  // Both tails when the one value sits in the middle: ranks 51 of 101.
  const UTest middle = MannWhitneyU(std::vector<double>{49.5}, Range(0, 100));
  EXPECT_DOUBLE_EQ(middle.p_less, 51.0 / 101);
  EXPECT_DOUBLE_EQ(middle.p_greater, 51.0 / 101);
  EXPECT_EQ(middle.p_two_sided, 1);
}

TEST(MannWhitneyTest, SmallestTwoSidedP) {
  EXPECT_DOUBLE_EQ(korvid::compare::SmallestTwoSidedP(3, 3), 0.1);
  EXPECT_DOUBLE_EQ(korvid::compare::SmallestTwoSidedP(22, 3), 2.0 / 2300);
  EXPECT_DOUBLE_EQ(korvid::compare::SmallestTwoSidedP(1, 1), 1);
  EXPECT_GT(korvid::compare::SmallestTwoSidedP(1'000'000, 1'000'000), 0);
}

}  // namespace
