/*
 * Instantiates the timed run, counted run, memory measurement and growth search for each map
 * adapter, and collects them as plain function pointers in one constant table.
 */
#include "bench/field/sweep_maps.h"

#include <array>

#include "bench/field/field_adapters.h"

namespace korvid::field {
namespace {

template <class A>
constexpr SweepMap Entry(std::string_view short_name) {
  return SweepMap{A::kName,
                  short_name,
                  A::kHasErase,
                  &RunCell<A, TimedSession>,
                  &RunCell<A, CountedSession>,
                  &MeasureMemory<A>,
                  &FindGrowthSizes<A>};
}

const std::array<SweepMap, 5> kMaps = {Entry<IntMapField>("IntMap"), Entry<AbslField>("absl"),
                                       Entry<BoostField>("boost"), Entry<DenseField>("dense"),
                                       Entry<StdField>("std")};

}  // namespace

// The span views a static table, so callers may keep it, or pointers to its entries.
std::span<const SweepMap> SweepMaps() { return kMaps; }

}  // namespace korvid::field
