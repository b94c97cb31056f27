// The Mann-Whitney U test of two independent samples: is one shifted against
// the other? Ranks are taken over both samples together, tied values sharing
// the mean of their ranks.
//
// U counts the pairs (x, y) with x > y, a tied pair counting one half, so U
// runs from 0 (every x below every y) to nx * ny (every x above).
//
// Small samples (UsesExactTest) get the exact distribution of U over all
// ways of splitting the pooled values into the two groups; with ties that is
// the distribution given the observed ties. Larger samples get the normal
// approximation with the variance reduced for ties and a continuity
// correction of one half.
//
// The two-sided p-value is twice the smaller tail, at most 1.
#pragma once

#include <cstddef>
#include <span>

namespace korvid::compare {

// Pooled sizes up to this always use the exact distribution.
inline constexpr std::size_t kExactLimit = 50;

// The exact distribution is counted in a table of (smaller size + 1) rows
// of (pooled size) * (pooled size + 1) + 1 entries: exact whenever that
// table is no larger than for kExactLimit split evenly, so a very small
// sample against a large one (1 against 180, 3 against 125) is still exact,
// where the normal approximation is at its worst.
constexpr bool UsesExactTest(std::size_t nx, std::size_t ny) {
  const auto table = [](std::size_t smaller, std::size_t pooled) {
    return (smaller + 1) * (pooled * (pooled + 1) + 1);
  };
  if (nx + ny <= kExactLimit) return true;
  return table(nx < ny ? nx : ny, nx + ny) <= table(kExactLimit / 2, kExactLimit);
}

// The smallest two-sided p-value that samples of these sizes can give
// (complete separation without ties): 2 / C(nx + ny, nx), at most 1.
double SmallestTwoSidedP(std::size_t nx, std::size_t ny);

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
