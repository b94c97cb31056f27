#include "runner/text/duration_text.h"

#include <string_view>

namespace runner {
namespace {

// Appends the lowest `precision` decimal digits of `value` as a fraction
// (".5" for 5 with precision 1), without trailing zeros; nothing when they are
// all zero. Returns value with those digits removed.
std::uint64_t TakeFraction(std::uint64_t value, int precision, std::string& reversed) {
  bool printing = false;
  for (int i = 0; i < precision; ++i) {
    const auto digit = static_cast<char>(value % 10);
    printing = printing || digit != 0;
    if (printing) reversed += static_cast<char>('0' + digit);
    value /= 10;
  }
  if (printing) reversed += '.';
  return value;
}

void TakeInteger(std::uint64_t value, std::string& reversed) {
  do {
    reversed += static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
}

void AppendReversed(std::string& reversed, std::string_view text) {
  reversed.append(text.rbegin(), text.rend());
}

}  // namespace

std::string DurationText(std::int64_t nanoseconds) {
  if (nanoseconds == 0) return "0s";
  const bool negative = nanoseconds < 0;
  // Unsigned negation keeps the most negative value exact.
  std::uint64_t magnitude = static_cast<std::uint64_t>(nanoseconds);
  if (negative) magnitude = 0 - magnitude;

  // Built back to front, then reversed once.
  std::string reversed;
  if (magnitude < 1'000'000'000) {
    int precision = 0;
    if (magnitude < 1'000) {
      AppendReversed(reversed, "ns");
    } else if (magnitude < 1'000'000) {
      AppendReversed(reversed, "\u00b5s");
      precision = 3;
    } else {
      AppendReversed(reversed, "ms");
      precision = 6;
    }
    magnitude = TakeFraction(magnitude, precision, reversed);
    TakeInteger(magnitude, reversed);
  } else {
    reversed += 's';
    magnitude = TakeFraction(magnitude, 9, reversed);
    TakeInteger(magnitude % 60, reversed);
    magnitude /= 60;
    if (magnitude > 0) {
      reversed += 'm';
      TakeInteger(magnitude % 60, reversed);
      magnitude /= 60;
      if (magnitude > 0) {
        reversed += 'h';
        TakeInteger(magnitude, reversed);
      }
    }
  }
  if (negative) reversed += '-';
  return std::string(reversed.rbegin(), reversed.rend());
}

}  // namespace runner
