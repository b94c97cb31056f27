// What the sweep's finishing step makes of its two runs: the counted run's
// totals turned into rows per operation beside the timed rows, and a plot
// per key set, workload and unit.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/field/sweep_record.h"

namespace korvid::field {

// The units of the counted rows, in this order.
inline constexpr std::string_view kCountUnits[] = {"instructions/op", "L1-misses/op",
                                                   "LL-misses/op", "branch-misses/op"};

// Rows from count lines, one per line:
//   <key_set>/<map>/<entries>/<workload> TAB <ops> TAB <instructions> TAB
//   <L1 misses> TAB <LL misses> TAB <branch misses>
// with whole-workload totals, <map> a short name of sweep_maps.h. A map
// without erase gets "unsupported" rows for the erasing workloads of every
// cell it was counted in. nullopt, with `error` set, on a malformed line.
std::optional<std::vector<SweepRow>> CountRows(std::string_view text, std::string& error);

// The plots' file names and pictures: one per key set, workload and the
// units ns/op, instructions/op and bytes/entry; a line per map.
struct Plot {
  std::string file_name;
  std::string svg;
};
std::vector<Plot> MakePlots(std::span<const SweepRow> rows, std::string_view run_name);

}  // namespace korvid::field
