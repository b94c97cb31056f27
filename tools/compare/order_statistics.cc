/*
 * Computes quantiles, quartile fences and a rank-based interval of the median for one sample. The
 * public functions work on a sorted copy, so the caller's order survives, and the quantiles share
 * one interpolation routine. None of them checks for an empty sample, which the caller must keep
 * out.
 */
#include "tools/compare/order_statistics.h"

#include <algorithm>
#include <cmath>

namespace korvid::compare {
namespace {

std::vector<double> Sorted(std::span<const double> values) {
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

double SortedQuantile(const std::vector<double>& sorted, double q) {
  // For four values and q = 0.25, h is 0.75, so the result lies three quarters of the way from
  // sorted[0] to sorted[1]. An empty sample would make size() - 1 wrap around.
  const double h = static_cast<double>(sorted.size() - 1) * q;
  const auto below = static_cast<std::size_t>(std::floor(h));
  const auto above = static_cast<std::size_t>(std::ceil(h));
  return sorted[below] + (h - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

// P(B = i) for B ~ Binomial(n, 1/2), in logarithms so that large n neither
// overflows the binomial coefficient nor underflows 2^-n.
double BinomialHalfPmf(std::size_t n, std::size_t i) {
  const double log_choose = std::lgamma(static_cast<double>(n) + 1) -
                            std::lgamma(static_cast<double>(i) + 1) -
                            std::lgamma(static_cast<double>(n - i) + 1);
  return std::exp(log_choose + static_cast<double>(n) * std::log(0.5));
}

}  // namespace

double Median(std::span<const double> values) { return Quantile(values, 0.5); }

double Quantile(std::span<const double> values, double q) {
  return SortedQuantile(Sorted(values), q);
}

MedianInterval MedianConfidenceInterval(std::span<const double> values, double level) {
  const std::vector<double> sorted = Sorted(values);
  const std::size_t n = sorted.size();
  MedianInterval interval;
  interval.low = sorted.front();
  interval.high = sorted.back();
  if (n < 2) return interval;
  // Coverage falls as k grows; k = 1 is [min, max], the widest there is.
  interval.k = 1;
  // Holds P(B <= k - 1) whenever the loop tests k. With n = 10 and level 0.95, k = 2 covers 1 -
  // 22/1024, about 0.979, but k = 3 covers 1 - 112/1024, about 0.891, so k stays 2 and the
  // interval runs from sorted[1] to sorted[8].
  double below = BinomialHalfPmf(n, 0);  // P(B <= k - 1)
  interval.level = 1 - 2 * below;
  for (std::size_t k = 1; k <= n / 2; ++k) {
    const double coverage = 1 - 2 * below;
    if (coverage < level) break;
    interval.k = k;
    interval.level = coverage;
    interval.reaches_level = true;
    below += BinomialHalfPmf(n, k);
  }
  interval.low = sorted[interval.k - 1];
  interval.high = sorted[n - interval.k];
  return interval;
}

Spread QuartileSpread(std::span<const double> values) {
  const std::vector<double> sorted = Sorted(values);
  Spread spread;
  spread.q1 = SortedQuantile(sorted, 0.25);
  spread.q3 = SortedQuantile(sorted, 0.75);
  const double iqr = spread.q3 - spread.q1;
  spread.low_fence = spread.q1 - 1.5 * iqr;
  spread.high_fence = spread.q3 + 1.5 * iqr;
  // Walks the unsorted input so that the indexes fit the caller's order. A value exactly on a
  // fence is no outlier.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] < spread.low_fence || values[i] > spread.high_fence) spread.outliers.push_back(i);
  }
  return spread;
}

}  // namespace korvid::compare
