// One line of the lab's output, read as a benchmark result or not.
//
// A result line starts at the first column with the run name ("Benchmark",
// then anything but a lower-case letter, up to the first blank: the name
// keeps its "-N" processor suffix), then the iteration count, then pairs of
// a number and its unit ("17137 ns/op", "0 B/op", "3 allocs/op", or any
// other unit). A time in another unit ("17.137 us/op") is converted to
// ns/op. The lab leaves the time out when it is 0, so a line that holds
// only B/op and allocs/op (or no value at all) carries an implied 0 ns/op;
// a line with other units and no time has no time. A leading 0x16 marker
// byte and a trailing carriage return are ignored.
//
// Lines that are not results: everything that does not start with a
// benchmark name, a name alone (the name line of verbose mode), and a name
// field followed by "--- FAIL" or by nothing, and a "--- FAIL: Benchmark..."
// line (a run that failed or was cut short: kUnfinishedRun). A line that starts like a result but
// does not read as one is an error: the caller should not guess. So are a
// negative time or count, a unit longer than kMaxUnitLength or with a
// control character, and a name longer than kMaxNameLength.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/core/result.h"
#include "tools/compare/metric_units.h"

namespace korvid::compare {

struct Measurement {
  std::string unit;
  double value = 0;
};

struct BenchLine {
  enum class Kind { kOther, kResult, kUnfinishedRun };
  Kind kind = Kind::kOther;
  std::string name;
  std::int64_t iterations = 0;
  std::vector<Measurement> measurements;  // in the line's order, "ns/op" first
  std::string time_unit_read;             // the time's unit when it was not ns/op
};

inline constexpr std::size_t kMaxNameLength = 1024;

// The error text says what is wrong, without file or line.
runner::Result<BenchLine> ParseBenchLine(std::string_view line);

// A decimal number: optional sign, digits with an optional fraction, an
// optional exponent; nothing else ("inf", "nan" and hex are refused).
bool ParseDecimal(std::string_view text, double& value);

}  // namespace korvid::compare
