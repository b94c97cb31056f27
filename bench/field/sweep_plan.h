// What a sweep measures: its key sets, its sizes, its rounds and the caps
// that keep the full form under half an hour on two processors. The sizes
// are the powers of two of the form's range and, for every map, its growth
// points nearest to the anchors below (the size at which it is full and
// the next one, at which it has just grown).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "bench/field/key_sets.h"

namespace korvid::field {

enum class Form { kQuick, kFull };

struct SweepPlan {
  Form form = Form::kQuick;
  std::vector<KeyPattern> key_sets;
  std::int64_t min_size = 0;
  std::int64_t max_size = 0;
  // When not empty, the sizes of every key set, instead of the sweep's.
  std::vector<std::int64_t> fixed_sizes;
  // Growth points are looked for near these sizes, one per anchor and map.
  std::vector<std::int64_t> growth_anchors;
  std::vector<std::int64_t> crafted_sizes;
  int rounds = 3;
  // Lookups per measurement at most (a random sample of the keys past it).
  std::int64_t max_lookups = 0;
  // Churn (10 times the size) only up to this size.
  std::int64_t max_churn_size = 0;
  // A map whose inserts have turned quadratic and whose round of one size
  // is predicted to take longer than this is not run at the larger sizes of
  // that key set.
  double cell_budget_seconds = 0;

  // Counting runs under callgrind, 50 to 100 times slower: it covers these
  // key sets, the sizes up to count_max_size, and fewer lookups and churn.
  std::vector<KeyPattern> count_key_sets;
  std::int64_t count_max_size = 0;
  std::int64_t count_max_lookups = 0;
  std::int64_t count_max_churn_size = 0;
  std::int64_t count_max_crafted_size = 0;
};

// Lookups per measurement at most on crafted keys, whose misses cost a
// walk of the whole pile on the map they target.
inline constexpr std::int64_t kCraftedMaxLookups = std::int64_t{1} << 12;

SweepPlan PlanFor(Form form);

// The growth sizes (sizes at which a map is full: one more insert grows it)
// that start a wave of growth: none other in the eighth below them. A map
// that grows a part at a time (IntMap splits one segment after another)
// has one such start per doubling, as a map that grows whole has.
std::vector<std::int64_t> WaveStarts(std::span<const std::int64_t> growth_sizes);

// For each anchor, the wave start nearest to it (by ratio), if any.
std::vector<std::int64_t> NearestToAnchors(std::span<const std::int64_t> wave_starts,
                                           std::span<const std::int64_t> anchors);

// The powers of two from min to max, and each growth point g with g + 1,
// sorted, without repeats, inside [min, max].
std::vector<std::int64_t> SweepSizes(std::int64_t min, std::int64_t max,
                                     std::span<const std::int64_t> growth_points);

}  // namespace korvid::field
