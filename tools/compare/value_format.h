// Numbers as people read them: four significant digits with a unit scaled to
// the value ("1.773 ms" for 1773448 ns/op, "4.270 MiB" for 4477431 B/op,
// "37" for 37 allocs/op), deltas in percent and p-values.
#pragma once

#include <string>
#include <string_view>

namespace korvid::compare {

// The value of a metric in `unit` with four significant digits, scaled:
// "ns/op" to ns, µs, ms or s; units starting "B/" to B, KiB, MiB or GiB;
// any other unit to k, M or G. Whole numbers below 10000 are written whole;
// mantissas of 100000 and more in exponent form ("1.000e+20 s").
std::string FormatValue(std::string_view unit, double value);

// The same with at most `digits` significant digits and no trailing zeros,
// for plot ticks ("10 µs", "2.5 MiB").
std::string FormatShortValue(std::string_view unit, double value, int digits);

// "+5.12%", "-0.40%"; "+0.0012%" when two decimals would show no change;
// "+1.700e+308%" for a huge one; "n/a" for NaN.
std::string FormatDelta(double fraction);

// "39.3%", and exponent form for a huge percentage.
std::string FormatPercent(double percent);

// "0.002", two significant digits in exponent form below 0.001, and
// "< 1e-300" below that.
std::string FormatPValue(double p);

// A counted figure as the file gave it, every digit kept: "31.02".
std::string FormatCountedValue(double value);

// The difference other - base of two counted figures, signed, to the
// decimals of the more precise of the two as written: "-1.52" for 31.02 and
// 29.5, never the binary noise of the subtraction; "0" for none.
std::string FormatCountedDifference(double base, double other);

// A metric's title: "ns/op (time per operation)", or the unit alone for
// units other than the lab's three.
std::string MetricTitle(std::string_view unit);

// Columns a UTF-8 text takes in a terminal (every code point counts one).
std::size_t DisplayWidth(std::string_view text);

}  // namespace korvid::compare
