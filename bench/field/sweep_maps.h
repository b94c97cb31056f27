// The maps the sweep compares, as a table of their instantiated cell runs,
// so that the sweep's loops are written once, without templates.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "bench/field/cell_keys.h"
#include "bench/field/cell_run.h"
#include "bench/field/sessions.h"

namespace korvid::field {

struct SweepMap {
  std::string_view name;        // as the comparison names it
  std::string_view short_name;  // in count names: IntMap, absl, boost, dense, std
  bool has_erase;
  void (*run_timed)(const CellKeys&, TimedSession&);
  void (*run_counted)(const CellKeys&, CountedSession&);
  MemoryPerEntry (*memory)(const std::vector<std::int64_t>&);
  std::vector<std::int64_t> (*growth_sizes)(const KeySet&, std::int64_t);
};

// IntMap first: the ratios are taken against it.
std::span<const SweepMap> SweepMaps();

}  // namespace korvid::field
