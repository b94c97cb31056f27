#include "tools/compare/mann_whitney.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace korvid::compare {
namespace {

// A run of equal values in the pooled, sorted sample: how many there are,
// twice their shared rank (an integer even when the rank ends in .5) and how
// many of them belong to the first sample.
struct TieGroup {
  std::size_t size = 0;
  std::size_t doubled_rank = 0;
  std::size_t from_x = 0;
};

std::vector<TieGroup> PooledTieGroups(std::span<const double> x, std::span<const double> y) {
  std::vector<std::pair<double, bool>> pooled;  // value, is from x
  pooled.reserve(x.size() + y.size());
  for (double v : x) pooled.emplace_back(v, true);
  for (double v : y) pooled.emplace_back(v, false);
  std::sort(pooled.begin(), pooled.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TieGroup> groups;
  for (std::size_t start = 0; start < pooled.size();) {
    std::size_t end = start;
    TieGroup group;
    while (end < pooled.size() && pooled[end].first == pooled[start].first) {
      if (pooled[end].second) ++group.from_x;
      ++end;
    }
    group.size = end - start;
    group.doubled_rank = (start + 1) + end;  // first rank + last rank
    groups.push_back(group);
    start = end;
  }
  return groups;
}

// Binomial coefficients up to n, as doubles (exact up to 2^53, far beyond
// the counts of the exact test).
std::vector<std::vector<double>> PascalTriangle(std::size_t n) {
  std::vector<std::vector<double>> rows(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    rows[i].assign(i + 1, 1.0);
    for (std::size_t j = 1; j < i; ++j) rows[i][j] = rows[i - 1][j - 1] + rows[i - 1][j];
  }
  return rows;
}

// Number of ways to pick nx of the pooled values with each possible doubled
// rank sum, picking j of a tie group in C(size, j) ways. Index: doubled sum.
std::vector<double> DoubledRankSumCounts(const std::vector<TieGroup>& groups, std::size_t nx,
                                         std::size_t pooled) {
  const auto choose = PascalTriangle(pooled);
  const std::size_t sums = pooled * (pooled + 1) + 1;
  // ways[k * sums + s]: k values picked so far with doubled rank sum s. The
  // table is reused from call to call: allocating it afresh each time costs
  // more in page faults than the counting itself.
  thread_local std::vector<double> ways;
  ways.assign((nx + 1) * sums, 0.0);
  ways[0] = 1;
  std::size_t seen = 0;
  std::size_t reach = 0;  // largest doubled sum reachable so far
  for (const TieGroup& group : groups) {
    // Downwards in the count picked, so that each group is used once.
    for (std::size_t picked = std::min(nx, seen) + 1; picked-- > 0;) {
      for (std::size_t s = 0; s <= reach; ++s) {
        const double base = ways[picked * sums + s];
        if (base == 0) continue;
        for (std::size_t j = 1; j <= group.size && picked + j <= nx; ++j) {
          ways[(picked + j) * sums + s + j * group.doubled_rank] += base * choose[group.size][j];
        }
      }
    }
    seen += group.size;
    reach = std::min(sums - 1, reach + group.size * group.doubled_rank);
  }
  const auto last = ways.begin() + static_cast<std::ptrdiff_t>(nx * sums);
  return std::vector<double>(last, last + static_cast<std::ptrdiff_t>(sums));
}

UTest ExactTest(const std::vector<TieGroup>& groups, std::size_t nx, std::size_t ny,
                std::size_t doubled_rank_sum) {
  UTest test;
  test.exact = true;
  // All values equal (byte and allocation counts often are): every split
  // gives the same sum.
  if (groups.size() == 1) return test;
  // Count the splits by the smaller sample's sum, which keeps the table
  // small: when that is y, x's sum is the pooled total less y's, so x's
  // lower tail is y's upper tail.
  const std::size_t pooled = nx + ny;
  const bool count_y = ny < nx;
  const std::vector<double> counts = DoubledRankSumCounts(groups, count_y ? ny : nx, pooled);
  const std::size_t doubled_total = pooled * (pooled + 1);
  double total = 0, at_most = 0, at_least = 0;
  for (std::size_t s = 0; s < counts.size(); ++s) {
    const std::size_t x_sum = count_y ? doubled_total - s : s;
    total += counts[s];
    if (x_sum <= doubled_rank_sum) at_most += counts[s];
    if (x_sum >= doubled_rank_sum) at_least += counts[s];
  }
  test.p_less = at_most / total;
  test.p_greater = at_least / total;
  return test;
}

double NormalUpperTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

UTest NormalTest(const std::vector<TieGroup>& groups, std::size_t nx, std::size_t ny, double u) {
  const double n1 = static_cast<double>(nx), n2 = static_cast<double>(ny);
  const double n = n1 + n2;
  double ties = 0;  // sum of t^3 - t over the tie groups
  for (const TieGroup& group : groups) {
    const double t = static_cast<double>(group.size);
    ties += t * t * t - t;
  }
  const double mean = n1 * n2 / 2;
  const double variance = n1 * n2 / 12 * ((n + 1) - ties / (n * (n - 1)));
  UTest test;
  if (variance <= 0) return test;  // every value equal: no evidence either way
  const double sigma = std::sqrt(variance);
  test.p_greater = NormalUpperTail((u - mean - 0.5) / sigma);
  test.p_less = NormalUpperTail((mean - u - 0.5) / sigma);
  return test;
}

}  // namespace

double SmallestTwoSidedP(std::size_t nx, std::size_t ny) {
  const std::size_t smaller = std::min(nx, ny), pooled = nx + ny;
  // C(pooled, smaller), stopping once p is far below any threshold.
  double splits = 1;
  for (std::size_t i = 1; i <= smaller && splits < 1e300; ++i) {
    splits = splits * static_cast<double>(pooled - smaller + i) / static_cast<double>(i);
  }
  return std::min(1.0, 2 / splits);
}

UTest MannWhitneyU(std::span<const double> x, std::span<const double> y) {
  const std::vector<TieGroup> groups = PooledTieGroups(x, y);
  std::size_t doubled_rank_sum = 0;
  for (const TieGroup& group : groups) doubled_rank_sum += group.from_x * group.doubled_rank;
  const std::size_t nx = x.size(), ny = y.size();
  // U = R - nx (nx + 1) / 2 with R the first sample's rank sum.
  const double u = (static_cast<double>(doubled_rank_sum) - static_cast<double>(nx * (nx + 1))) / 2;
  UTest test = UsesExactTest(nx, ny) ? ExactTest(groups, nx, ny, doubled_rank_sum)
                                     : NormalTest(groups, nx, ny, u);
  test.u = u;
  test.p_less = std::min(test.p_less, 1.0);
  test.p_greater = std::min(test.p_greater, 1.0);
  test.p_two_sided = std::min(1.0, 2 * std::min(test.p_less, test.p_greater));
  return test;
}

}  // namespace korvid::compare
