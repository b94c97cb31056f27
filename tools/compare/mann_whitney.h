// The Mann-Whitney U test of two independent samples: is one shifted against
// the other? Ranks are taken over both samples together, tied values sharing
// the mean of their ranks.
//
// U counts the pairs (x, y) with x > y, a tied pair counting one half, so U
// runs from 0 (every x below every y) to nx * ny (every x above).
//
// Small samples (nx + ny <= kExactLimit) get the exact distribution of U
// over all ways of splitting the pooled values into the two groups; with ties
// that is the distribution given the observed ties. Larger samples get the
// normal approximation with the variance reduced for ties and a continuity
// correction of one half.
#pragma once

#include <cstddef>
#include <span>

namespace korvid::compare {

// Pooled sizes up to this use the exact distribution; its table grows with
// the square of the pooled size.
inline constexpr std::size_t kExactLimit = 50;

struct UTest {
  double u = 0;            // U of the first sample
  double p_less = 1;       // P(U <= u): the first sample tends to be smaller
  double p_greater = 1;    // P(U >= u): the first sample tends to be larger
  double p_two_sided = 1;  // twice the smaller tail, at most 1
  bool exact = false;
};

// REQUIRES: both samples are non-empty.
UTest MannWhitneyU(std::span<const double> x, std::span<const double> y);

}  // namespace korvid::compare
