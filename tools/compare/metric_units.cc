/*
 * Classifies a unit by exact comparison with short fixed lists, so a spelling that is not listed
 * counts as unknown. The non-negative test combines the other lookups.
 */
#include "tools/compare/metric_units.h"

namespace korvid::compare {
namespace {

struct TimeUnit {
  std::string_view name;
  double nanoseconds;
};

// The two microsecond spellings differ in their first character: the micro sign, then the Greek
// mu.
constexpr TimeUnit kTimeUnits[] = {{"ns/op", 1},   {"us/op", 1e3}, {"µs/op", 1e3}, {"μs/op", 1e3},
                                   {"ms/op", 1e6}, {"s/op", 1e9},  {"ps/op", 1e-3}};

// The figures of scripts/count.
constexpr std::string_view kCountedUnits[] = {"instructions/op",  "L1-misses/op", "LL-misses/op",
                                              "branch-misses/op", "I1-misses/op", "est-cycles/op"};

}  // namespace

double NanosecondsPer(std::string_view unit) {
  for (const TimeUnit& time : kTimeUnits) {
    if (time.name == unit) return time.nanoseconds;
  }
  // Every factor in the table is above 0, which leaves 0 free to mean no match; IsNonNegativeUnit
  // relies on that.
  return 0;
}

bool IsLabMemoryUnit(std::string_view unit) { return unit == "B/op" || unit == "allocs/op"; }

bool IsWholeCountUnit(std::string_view unit) { return IsLabMemoryUnit(unit); }

bool IsCountedUnit(std::string_view unit) {
  for (std::string_view counted : kCountedUnits) {
    if (counted == unit) return true;
  }
  return false;
}

bool IsNonNegativeUnit(std::string_view unit) {
  return NanosecondsPer(unit) != 0 || IsLabMemoryUnit(unit) || IsCountedUnit(unit);
}

}  // namespace korvid::compare
