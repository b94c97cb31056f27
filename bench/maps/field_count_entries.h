// The field's workloads as benchmarks of the lab's runner, for the counted
// comparison (bench/maps/map_counts_main.cc) and so for the count gate: a
// handful of cells, not the sweep, so that the gate stays quick. One
// iteration is one operation of the workload (cell_run.h), so scripts/count
// prints counts per operation.
//
// Declared here, beside the counting program that registers them, and
// defined with the field's workloads (bench/field/field_counts.cc), which
// build on this folder's adapters.
//
// Names are Benchmark<Workload><Size>_<map>: the random key set at 16384
// entries for every workload a map has; and the insert of 2000 keys crafted
// against the map's own hash, for the maps whose hash is fixed (IntMap,
// Boost). The lookups before and after churn
// (bench/field/churn_lookup_counts.cc) come after all of those.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/entries.h"

namespace korvid::field {

std::vector<runner::BenchEntry> FieldCountBenchmarks();
std::vector<runner::BenchEntry> FieldChurnLookupCountBenchmarks();

}  // namespace korvid::field
