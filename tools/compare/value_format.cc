#include "tools/compare/value_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korvid::compare {
namespace {

struct Scale {
  double factor;
  const char* suffix;
};

constexpr Scale kTimeScales[] = {{1e9, " s"}, {1e6, " ms"}, {1e3, " µs"}, {1, " ns"}};
constexpr Scale kByteScales[] = {
    {1024.0 * 1024 * 1024, " GiB"}, {1024.0 * 1024, " MiB"}, {1024.0, " KiB"}, {1, " B"}};
constexpr Scale kCountScales[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1, ""}};

// Mantissas from this up are written in exponent form.
constexpr double kLargestPlain = 1e5;

bool IsByteUnit(std::string_view unit) { return unit.starts_with("B/"); }

double RoundToSignificant(double value, int digits) {
  if (value == 0 || !std::isfinite(value)) return value;
  return std::strtod(fmt::format("{:.{}e}", value, digits - 1).c_str(), nullptr);
}

// `digits` significant digits of an already-rounded mantissa.
std::string FormatMantissa(double mantissa, int digits, bool trim) {
  const double magnitude = std::fabs(mantissa);
  const int integer_digits =
      magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 1;
  int decimals = digits - integer_digits;
  if (magnitude < 1 && magnitude > 0) {
    decimals = digits - 1 - static_cast<int>(std::floor(std::log10(magnitude)));
  }
  std::string text = fmt::format("{:.{}f}", mantissa, decimals < 0 ? 0 : decimals);
  if (trim && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// The scale for a value: the largest not above its magnitude, moved one up
// when rounding makes the mantissa reach 1000 (999.96 ns is 1.000 µs).
template <std::size_t N>
std::string Scaled(const Scale (&scales)[N], double value, int digits, bool trim) {
  std::size_t pick = N - 1;
  for (std::size_t i = 0; i < N; ++i) {
    if (std::fabs(value) >= scales[i].factor) {
      pick = i;
      break;
    }
  }
  double mantissa = RoundToSignificant(value / scales[pick].factor, digits);
  if (std::fabs(mantissa) >= 1000 && pick > 0 &&
      scales[pick - 1].factor / scales[pick].factor == 1000) {
    --pick;
    mantissa = RoundToSignificant(value / scales[pick].factor, digits);
  }
  // Beyond the largest scale, exponent form rather than a row of digits.
  if (std::fabs(mantissa) >= kLargestPlain) {
    return (trim ? fmt::format("{:.{}g}", mantissa, digits)
                 : fmt::format("{:.{}e}", mantissa, digits - 1)) +
           scales[pick].suffix;
  }
  return FormatMantissa(mantissa, digits, trim) + scales[pick].suffix;
}

std::string Format(std::string_view unit, double value, int digits, bool trim) {
  const bool whole = value == std::floor(value) && std::fabs(value) < 1e4;
  if (unit == "ns/op") {
    if (value == 0) return "0 ns";
    return Scaled(kTimeScales, value, digits, trim);
  }
  if (IsByteUnit(unit)) {
    if (whole && std::fabs(value) < 1024) return fmt::format("{:.0f} B", value);
    return Scaled(kByteScales, value, digits, trim);
  }
  if (whole) return fmt::format("{:.0f}", value);
  return Scaled(kCountScales, value, digits, trim);
}

// What one of the lab's units measures; empty for other units.
std::string DescribeUnit(std::string_view unit) {
  if (unit == "ns/op") return "time per operation";
  if (unit == "B/op") return "bytes allocated per operation";
  if (unit == "allocs/op") return "allocations per operation";
  return "";
}

}  // namespace

std::string FormatValue(std::string_view unit, double value) {
  return Format(unit, value, 4, false);
}

std::string FormatShortValue(std::string_view unit, double value, int digits) {
  return Format(unit, value, digits, true);
}

std::string FormatDelta(double fraction) {
  if (std::isnan(fraction)) return "n/a";
  const double percent = fraction * 100;
  if (std::fabs(percent) >= kLargestPlain) return fmt::format("{:+.3e}%", percent);
  // A change too small for two decimals is still not "+0.00%".
  if (percent != 0 && std::fabs(percent) < 0.005) return fmt::format("{:+.2g}%", percent);
  return fmt::format("{:+.2f}%", percent);
}

std::string FormatPercent(double percent) {
  if (std::fabs(percent) >= kLargestPlain) return fmt::format("{:.3e}%", percent);
  return fmt::format("{:.1f}%", percent);
}

std::string FormatPValue(double p) {
  if (p >= 0.001) return fmt::format("{:.3f}", p);
  // Below this the normal approximation's tail has run out of precision
  // (and reaches 0): only the bound is known.
  if (p < 1e-300) return "< 1e-300";
  return fmt::format("{:.1e}", p);
}

std::string FormatCountedValue(double value) { return fmt::format("{}", value); }

namespace {

// Digits after the point in the shortest text that reads back as value.
int WrittenDecimals(double value) {
  const std::string text = fmt::format("{}", value);
  if (text.find_first_of("eE") != std::string::npos) return 6;
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

}  // namespace

std::string FormatCountedDifference(double base, double other) {
  // A difference of two decimals carries binary noise (1947.08 - 1947.09 is
  // -0.009999999999990905): the figures' own precision is all there is.
  const int decimals = std::max(WrittenDecimals(base), WrittenDecimals(other));
  const std::string text = fmt::format("{:+.{}f}", other - base, decimals);
  if (text.find_first_not_of("+-0.") == std::string::npos) return "0";
  return text;
}

std::string MetricTitle(std::string_view unit) {
  const std::string description = DescribeUnit(unit);
  if (description.empty()) return std::string(unit);
  return fmt::format("{} ({})", unit, description);
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace korvid::compare
