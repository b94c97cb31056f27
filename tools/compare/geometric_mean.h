// The geometric mean, through logarithms so that long products of large
// values cannot overflow.
#pragma once

#include <cmath>
#include <span>

namespace korvid::compare {

// REQUIRES: values is not empty and every value is above 0.
inline double GeometricMean(std::span<const double> values) {
  // Equal values (byte and allocation counts often are) stay exact.
  bool all_equal = true;
  for (double v : values) all_equal = all_equal && v == values[0];
  if (all_equal) return values[0];
  double log_sum = 0;
  for (double v : values) log_sum += std::log(v);
  return std::exp(log_sum / static_cast<double>(values.size()));
}

}  // namespace korvid::compare
