// What the comparison knows about the units of result lines: the times per
// operation it reads in any of several units and compares in ns/op, the
// units that cannot be negative, the units that count whole things, and the
// counted units, whose values come from counting a run rather than timing
// it (the same program and input give the same figure, or nearly).
#pragma once

#include <cstddef>
#include <string_view>

namespace korvid::compare {

inline constexpr std::string_view kTimeUnit = "ns/op";

// Longer units are refused: no unit the lab or its tools print comes near.
inline constexpr std::size_t kMaxUnitLength = 32;

// What one value in `unit` is in ns/op ("us/op": 1000), or 0 when `unit` is
// not a time per operation.
double NanosecondsPer(std::string_view unit);

// Times, byte and allocation counts and the counted units.
bool IsNonNegativeUnit(std::string_view unit);

// The lab's memory columns (B/op, allocs/op): a line holding only these
// left its time out because it was 0.
bool IsLabMemoryUnit(std::string_view unit);

// Units whose values are whole numbers (bytes, allocations), so that plot
// ticks in between would name impossible values.
bool IsWholeCountUnit(std::string_view unit);

// instructions/op, L1-misses/op, LL-misses/op and branch-misses/op.
bool IsCountedUnit(std::string_view unit);

}  // namespace korvid::compare
