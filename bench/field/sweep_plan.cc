#include "bench/field/sweep_plan.h"

#include <algorithm>
#include <cmath>

namespace korvid::field {

SweepPlan PlanFor(Form form) {
  SweepPlan plan;
  plan.form = form;
  if (form == Form::kQuick) {
    // Well under a minute: one key set, sizes to a table past the
    // simulated last-level cache.
    plan.key_sets = {KeyPattern::kRandom};
    plan.min_size = std::int64_t{1} << 10;
    plan.max_size = std::int64_t{1} << 18;
    plan.growth_anchors = {std::int64_t{1} << 13};
    plan.rounds = 3;
    plan.max_lookups = std::int64_t{1} << 16;
    plan.max_churn_size = plan.max_size;
    plan.cell_budget_seconds = 2;
    plan.count_key_sets = {KeyPattern::kRandom};
    plan.count_max_size = std::int64_t{1} << 14;
    plan.count_max_lookups = std::int64_t{1} << 13;
    plan.count_max_churn_size = std::int64_t{1} << 13;
    return plan;
  }
  plan.key_sets = {KeyPattern::kSequential,    KeyPattern::kRandom,
                   KeyPattern::kStride4096,    KeyPattern::kStride2Pow32,
                   KeyPattern::kCraftedIntMap, KeyPattern::kCraftedBoost};
  plan.min_size = std::int64_t{1} << 10;
  plan.max_size = std::int64_t{1} << 23;
  // Where the maps' growth costs show: a table that fits the first caches,
  // and one that outgrows the last level.
  plan.growth_anchors = {std::int64_t{1} << 13, std::int64_t{1} << 20};
  // Crafted keys make inserts quadratic on the map they target: 20000 of
  // them take about a second there.
  plan.crafted_sizes = {1000, 2000, 5000, 10000, 20000};
  plan.rounds = 3;
  // Under half an hour on two processors: a lookup sample of 2^18 stands
  // for the larger maps, and churn (ten times the size, an insert and an
  // erase each) stops at 2^18 entries.
  plan.max_lookups = std::int64_t{1} << 18;
  plan.max_churn_size = std::int64_t{1} << 18;
  plan.cell_budget_seconds = 8;
  plan.count_key_sets = {KeyPattern::kRandom, KeyPattern::kCraftedIntMap,
                         KeyPattern::kCraftedBoost};
  plan.count_max_size = std::int64_t{1} << 17;
  plan.count_max_lookups = std::int64_t{1} << 14;
  plan.count_max_churn_size = std::int64_t{1} << 15;
  // The quadratic inserts of crafted keys take minutes under callgrind past this.
  plan.count_max_crafted_size = 5000;
  return plan;
}

std::vector<std::int64_t> WaveStarts(std::span<const std::int64_t> growth_sizes) {
  std::vector<std::int64_t> sorted(growth_sizes.begin(), growth_sizes.end());
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::int64_t> starts;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i == 0 || sorted[i - 1] < sorted[i] - sorted[i] / 8) starts.push_back(sorted[i]);
  }
  return starts;
}

std::vector<std::int64_t> NearestToAnchors(std::span<const std::int64_t> wave_starts,
                                           std::span<const std::int64_t> anchors) {
  std::vector<std::int64_t> nearest;
  for (const std::int64_t anchor : anchors) {
    std::optional<std::int64_t> best;
    double best_distance = 0;
    for (const std::int64_t start : wave_starts) {
      const double distance =
          std::fabs(std::log(static_cast<double>(start) / static_cast<double>(anchor)));
      if (!best || distance < best_distance) {
        best = start;
        best_distance = distance;
      }
    }
    if (best) nearest.push_back(*best);
  }
  return nearest;
}

std::vector<std::int64_t> SweepSizes(std::int64_t min, std::int64_t max,
                                     std::span<const std::int64_t> growth_points) {
  std::vector<std::int64_t> sizes;
  for (std::int64_t size = 1; size <= max; size *= 2) {
    if (size >= min) sizes.push_back(size);
  }
  for (const std::int64_t point : growth_points) {
    for (const std::int64_t size : {point, point + 1}) {
      if (size >= min && size <= max) sizes.push_back(size);
    }
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

}  // namespace korvid::field
