// Numbers as people read them: four significant digits with a unit scaled to
// the value ("1.773 ms" for 1773448 ns/op, "4.270 MiB" for 4477431 B/op,
// "37" for 37 allocs/op), deltas in percent and p-values.
#pragma once

#include <string>
#include <string_view>

namespace korvid::compare {

// The value of a metric in `unit` with four significant digits, scaled:
// "ns/op" to ns, µs, ms or s; units starting "B/" to B, KiB, MiB or GiB;
// any other unit to k, M or G. Whole numbers below 10000 are written whole.
std::string FormatValue(std::string_view unit, double value);

// The same with at most `digits` significant digits and no trailing zeros,
// for plot ticks ("10 µs", "2.5 MiB").
std::string FormatShortValue(std::string_view unit, double value, int digits);

// "+5.12%", "-0.40%"; "n/a" for NaN.
std::string FormatDelta(double fraction);

// "0.002", and two significant digits in exponent form below 0.001.
std::string FormatPValue(double p);

// A metric's title: "ns/op (time per operation)", or the unit alone for
// units other than the lab's three.
std::string MetricTitle(std::string_view unit);

// Columns a UTF-8 text takes in a terminal (every code point counts one).
std::size_t DisplayWidth(std::string_view text);

}  // namespace korvid::compare
