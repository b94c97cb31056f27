// The sweep's two runs over a plan (sweep_plan.h): timed, where the maps
// take turns in rounds inside this process and each map's time is set
// against IntMap's of the same round; and counted, meant to run under
// callgrind, one pass per map.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "bench/field/sweep_maps.h"
#include "bench/field/sweep_plan.h"
#include "bench/field/sweep_record.h"

namespace korvid::field {

// The sizes of a key set: for crafted sets the plan's crafted sizes, else
// the powers of two and every map's growth points near the plan's anchors
// (found with random keys).
std::vector<std::int64_t> SizesOf(const SweepPlan& plan, KeyPattern pattern,
                                  std::span<const std::int64_t> growth_points);

// Every map's growth points near the plan's anchors.
std::vector<std::int64_t> GrowthPoints(const SweepPlan& plan);

// Times every map on every cell of the plan, with the sizes of SizesOf;
// progress lines go to `progress`.
std::vector<SweepRow> RunTimedSweep(const SweepPlan& plan,
                                    std::span<const std::int64_t> growth_points,
                                    std::FILE* progress);

// Runs every cell of the plan's counted part once for `map`, each workload's
// counts dumped by name, and prints the names with their operation counts
// on `out`. Larger sizes of a key set are left out once a cell is predicted
// to take minutes.
void RunCountedSweep(const SweepPlan& plan, const SweepMap& map, std::FILE* out);

}  // namespace korvid::field
