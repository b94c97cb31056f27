// Order statistics of one sample: median, quartiles, the distribution-free
// confidence interval of the median, and the samples beyond the quartile
// fences. Every function takes the values in any order and sorts a copy.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace korvid::compare {

// The middle value; the mean of the two middle values for an even count.
// REQUIRES: values is not empty.
double Median(std::span<const double> values);

// The q-quantile (0 <= q <= 1) by linear interpolation between the order
// statistics x[floor(h)] and x[ceil(h)], h = (n - 1) q, counted from 0.
// REQUIRES: values is not empty.
double Quantile(std::span<const double> values, double q);

// [x(k), x(n+1-k)] (order statistics counted from 1) with the largest k whose
// coverage 1 - 2 P(B <= k-1), B ~ Binomial(n, 1/2), is at least the level
// asked for. With too few samples for that level (n <= 5 for 95%) no k
// qualifies: the interval is then [min, max], k = 1, and `level` says what it
// covers. A single value gives that value and level 0.
struct MedianInterval {
  double low = 0;
  double high = 0;
  double level = 0;  // the coverage actually reached
  std::size_t k = 0;
  bool reaches_level = false;
};
MedianInterval MedianConfidenceInterval(std::span<const double> values, double level);

// The samples below Q1 - 1.5 IQR or above Q3 + 1.5 IQR (IQR = Q3 - Q1), as
// indexes into values in their original order.
struct Spread {
  double q1 = 0;
  double q3 = 0;
  double low_fence = 0;
  double high_fence = 0;
  std::vector<std::size_t> outliers;
};
Spread QuartileSpread(std::span<const double> values);

}  // namespace korvid::compare
