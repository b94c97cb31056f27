/*
 * Turns the text of one command-line value into a typed value or a reason for refusing it.
 * Integers share one digit loop: ParseSignedNumber strips the sign and hands the rest to
 * ParseUnsignedNumber, and the callers map the resulting status to a reason. Durations have their
 * own scanner, which adds up number and unit pairs in unsigned nanoseconds and applies the sign
 * last. ParseDurationOrCountValue picks between the two by the last byte. No state is kept between
 * calls.
 */
#include "runner/cli/option_values.h"

#include <array>
#include <limits>
#include <string>

namespace runner {
namespace {

// One more than the largest std::int64_t. Magnitudes are held unsigned and compared with this, so
// 2^63 itself can be accepted under a minus sign and refused without one.
constexpr std::uint64_t kSignedLimit = std::uint64_t{1}
                                       << 63;  // magnitude of the most negative value

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The digit value of c, or 36 for a byte that is no digit in any base.
unsigned DigitValue(char c) {
  if (IsDecimalDigit(c)) return static_cast<unsigned>(c - '0');
  const char lower = Lower(c);
  if (lower >= 'a' && lower <= 'z') return static_cast<unsigned>(lower - 'a') + 10;
  // The largest base used here is 16, so the caller's digit >= base test turns a foreign byte into
  // a syntax error. Letters past f are refused the same way, as g gives 16.
  return 36;
}

// Underscores are allowed only between digits, or between a base prefix and
// a digit ("0x_1f", "1_000"); never first or last, never two in a row.
bool UnderscoresWellPlaced(std::string_view text) {
  enum class Seen { kStart, kDigit, kUnderscore, kOther };
  Seen seen = Seen::kStart;
  std::size_t i = 0;
  bool hex = false;
  if (text.size() >= 2 && text[0] == '0' &&
      (Lower(text[1]) == 'b' || Lower(text[1]) == 'o' || Lower(text[1]) == 'x')) {
    i = 2;
    seen = Seen::kDigit;  // the prefix counts as a digit for this rule
    // Only after 0x do the letters a to f count as digits, which lets "0xa_b" pass.
    hex = Lower(text[1]) == 'x';
  }
  // For "0x_1f" the scan starts at the underscore with kDigit already seen, so it passes; "_1"
  // starts from kStart and fails.
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDecimalDigit(c) || (hex && Lower(c) >= 'a' && Lower(c) <= 'f')) {
      seen = Seen::kDigit;
      continue;
    }
    if (c == '_') {
      if (seen != Seen::kDigit) return false;
      seen = Seen::kUnderscore;
      continue;
    }
    if (seen == Seen::kUnderscore) return false;
    seen = Seen::kOther;
  }
  // The loop judges an underscore by the byte before it, so one at the very end is noticed only
  // here.
  return seen != Seen::kUnderscore;
}

// Reads leading decimal digits into an integer; overflow past 2^63 fails.
struct LeadingInteger {
  std::uint64_t value = 0;
  std::size_t length = 0;
  bool overflow = false;
};

// A length of 0 is no failure here: ".5s" has no whole part, and the caller decides whether a
// fraction makes up for it. After an overflow the length covers just the digits read so far, so
// check overflow before using it.
LeadingInteger ReadLeadingInteger(std::string_view text) {
  LeadingInteger result;
  for (; result.length < text.size() && IsDecimalDigit(text[result.length]); ++result.length) {
    // Tested before multiplying: a value up to 2^63 / 10 stays below 2^64 after the step, so the
    // second test sees the true result and not a wrapped one.
    if (result.value > kSignedLimit / 10) {
      result.overflow = true;
      return result;
    }
    result.value = result.value * 10 + static_cast<std::uint64_t>(text[result.length] - '0');
    if (result.value > kSignedLimit) {
      result.overflow = true;
      return result;
    }
  }
  return result;
}

// Reads the digits of a fraction as value / scale; digits past what fits are
// dropped, since they are below nanosecond precision for every unit.
struct LeadingFraction {
  std::uint64_t value = 0;
  double scale = 1;
  std::size_t length = 0;
};

// The text "25" gives value 25, scale 100 and length 2.
LeadingFraction ReadLeadingFraction(std::string_view text) {
  LeadingFraction result;
  bool saturated = false;
  for (; result.length < text.size() && IsDecimalDigit(text[result.length]); ++result.length) {
    // Digits that no longer fit still count towards length, so the caller skips them and does not
    // take them for the start of a unit.
    if (saturated) continue;
    if (result.value > std::numeric_limits<std::int64_t>::max() / 10) {
      saturated = true;
      continue;
    }
    const std::uint64_t next =
        result.value * 10 + static_cast<std::uint64_t>(text[result.length] - '0');
    if (next > kSignedLimit) {
      saturated = true;
      continue;
    }
    result.value = next;
    result.scale *= 10;
  }
  return result;
}

struct DurationUnit {
  std::string_view name;
  std::uint64_t nanoseconds;
};

// Names are compared whole, so "m" does not match the start of "ms" and the order of the entries
// is free.
constexpr std::array<DurationUnit, 8> kDurationUnits{{
    {"ns", 1},
    {"us", 1'000},
    {"\u00b5s", 1'000},  // micro sign
    {"\u03bcs", 1'000},  // Greek small letter mu
    {"ms", 1'000'000},
    {"s", 1'000'000'000},
    {"m", 60'000'000'000},
    {"h", 3'600'000'000'000},
}};

const DurationUnit* FindUnit(std::string_view name) {
  for (const DurationUnit& unit : kDurationUnits) {
    if (unit.name == name) return &unit;
  }
  return nullptr;
}

template <typename T>
Result<T> ReasonError(std::string_view reason) {
  return Result<T>::Error(std::string(reason));
}

}  // namespace

UnsignedNumber ParseUnsignedNumber(std::string_view text, NumberSyntax syntax) {
  if (text.empty()) return {0, NumberStatus::kSyntax};
  const std::string_view whole = text;
  unsigned base = 10;
  if (syntax == NumberSyntax::kPrefixed && text[0] == '0') {
    // A prefix needs at least one byte after it. A bare "0x" falls through to the octal branch and
    // fails there, because x is no octal digit.
    if (text.size() >= 3 && Lower(text[1]) == 'b') {
      base = 2;
      text.remove_prefix(2);
    } else if (text.size() >= 3 && Lower(text[1]) == 'o') {
      base = 8;
      text.remove_prefix(2);
    } else if (text.size() >= 3 && Lower(text[1]) == 'x') {
      base = 16;
      text.remove_prefix(2);
    } else {
      // A lone "0" leaves no digits, so the loop does not run and the result is 0. "017" gives 15,
      // and "08" is a syntax error.
      base = 8;
      text.remove_prefix(1);
    }
  }
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  bool saw_underscore = false;
  for (const char c : text) {
    if (c == '_' && syntax == NumberSyntax::kPrefixed) {
      saw_underscore = true;
      continue;
    }
    const unsigned digit = DigitValue(c);
    if (digit >= base) return {0, NumberStatus::kSyntax};
    // Both overflow tests come before the operation they guard, because unsigned arithmetic wraps
    // without notice. In base 10, 18446744073709551615 passes, while 18446744073709551616 fails
    // the second test.
    if (value > max / base) return {max, NumberStatus::kRange};
    const std::uint64_t scaled = value * base;
    if (scaled > max - digit) return {max, NumberStatus::kRange};
    value = scaled + digit;
  }
  // Checks the text with its prefix, because an underscore right after the prefix is allowed but
  // would look like a leading one without it.
  if (saw_underscore && !UnderscoresWellPlaced(whole)) return {0, NumberStatus::kSyntax};
  return {value, NumberStatus::kOk};
}

// Takes at most one sign: a second one reaches the digit loop and is a syntax error, as is a sign
// with nothing after it. The value is 0 on failure, also for a range error, where
// ParseUnsignedNumber gives its maximum.
SignedNumber ParseSignedNumber(std::string_view text, NumberSyntax syntax) {
  if (text.empty()) return {0, NumberStatus::kSyntax};
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const UnsignedNumber magnitude = ParseUnsignedNumber(text, syntax);
  if (magnitude.status != NumberStatus::kOk) return {0, magnitude.status};
  if (negative) {
    if (magnitude.value > kSignedLimit) return {0, NumberStatus::kRange};
    // Unsigned negation keeps the most negative value exact.
    return {static_cast<std::int64_t>(0 - magnitude.value), NumberStatus::kOk};
  }
  if (magnitude.value >= kSignedLimit) return {0, NumberStatus::kRange};
  return {static_cast<std::int64_t>(magnitude.value), NumberStatus::kOk};
}

// The spellings are compared exactly, so "tRUE" and an empty text are parse errors.
Result<bool> ParseFlagValue(std::string_view text) {
  if (text == "1" || text == "t" || text == "T" || text == "TRUE" || text == "true" ||
      text == "True") {
    return Result<bool>::Ok(true);
  }
  if (text == "0" || text == "f" || text == "F" || text == "FALSE" || text == "false" ||
      text == "False") {
    return Result<bool>::Ok(false);
  }
  return ReasonError<bool>(kReasonParseError);
}

Result<std::int64_t> ParseSignedValue(std::string_view text) {
  const SignedNumber number = ParseSignedNumber(text, NumberSyntax::kPrefixed);
  switch (number.status) {
    case NumberStatus::kOk:
      return Result<std::int64_t>::Ok(number.value);
    case NumberStatus::kRange:
      return ReasonError<std::int64_t>(kReasonOutOfRange);
    case NumberStatus::kSyntax:
      break;
  }
  return ReasonError<std::int64_t>(kReasonParseError);
}

Result<std::uint64_t> ParseUnsignedValue(std::string_view text) {
  const UnsignedNumber number = ParseUnsignedNumber(text, NumberSyntax::kPrefixed);
  switch (number.status) {
    case NumberStatus::kOk:
      return Result<std::uint64_t>::Ok(number.value);
    case NumberStatus::kRange:
      return ReasonError<std::uint64_t>(kReasonOutOfRange);
    case NumberStatus::kSyntax:
      break;
  }
  return ReasonError<std::uint64_t>(kReasonParseError);
}

// For "1h30m" the loop adds 3'600'000'000'000 and 30 * 60'000'000'000, which gives
// 5'400'000'000'000. Units may come in any order and may repeat, since their pairs are just
// summed.
Result<std::int64_t> ParseDurationValue(std::string_view text) {
  const auto fail = [] { return ReasonError<std::int64_t>(kReasonParseError); };
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Zero is the one number accepted without a unit, and "-0" passes too, since the sign is gone by
  // now. "00" goes on to the loop and fails for want of a unit.
  if (text == "0") return Result<std::int64_t>::Ok(0);
  if (text.empty()) return fail();

  std::uint64_t total = 0;
  while (!text.empty()) {
    // A number: digits, an optional "." and more digits; at least one digit in
    // all.
    if (!(text[0] == '.' || IsDecimalDigit(text[0]))) return fail();
    const LeadingInteger whole = ReadLeadingInteger(text);
    if (whole.overflow) return fail();
    text.remove_prefix(whole.length);
    LeadingFraction fraction;
    bool has_point = false;
    if (!text.empty() && text[0] == '.') {
      has_point = true;
      text.remove_prefix(1);
      fraction = ReadLeadingFraction(text);
      text.remove_prefix(fraction.length);
    }
    // Digits on one side of the point are enough: ".5s" and "5.s" pass, ".s" fails.
    if (whole.length == 0 && (!has_point || fraction.length == 0)) return fail();

    // The unit runs up to the next digit or ".".
    std::size_t unit_length = 0;
    // A space or an inner sign becomes part of the unit name, so "1h 30m" looks up "h " and fails.
    while (unit_length < text.size() && text[unit_length] != '.' &&
           !IsDecimalDigit(text[unit_length])) {
      ++unit_length;
    }
    if (unit_length == 0) return fail();  // a number without a unit
    const DurationUnit* unit = FindUnit(text.substr(0, unit_length));
    if (unit == nullptr) return fail();
    text.remove_prefix(unit_length);

    // Dividing the limit avoids an overflow in the product. For hours the quotient is 2'562'047,
    // so "2562048h" fails here.
    if (whole.value > kSignedLimit / unit->nanoseconds) return fail();
    std::uint64_t pair = whole.value * unit->nanoseconds;
    // "1.5h" has value 5 and scale 10, so 5 * (3'600'000'000'000 / 10) adds 1'800'000'000'000. The
    // cast drops what remains below one nanosecond.
    if (fraction.value > 0) {
      // Double precision keeps fractions of an hour exact to the nanosecond.
      pair += static_cast<std::uint64_t>(static_cast<double>(fraction.value) *
                                         (static_cast<double>(unit->nanoseconds) / fraction.scale));
      if (pair > kSignedLimit) return fail();
    }
    total += pair;
    if (total > kSignedLimit) return fail();
  }
  // Negating while unsigned turns a total of 2^63 into the most negative value. Without a minus
  // the same total does not fit, and the next test refuses it.
  if (negative) return Result<std::int64_t>::Ok(static_cast<std::int64_t>(0 - total));
  if (total > kSignedLimit - 1) return fail();
  return Result<std::int64_t>::Ok(static_cast<std::int64_t>(total));
}

// The last byte alone decides, so "0x" is a count of zero here and not a base prefix. The member
// that does not apply is 0, so where zero is allowed "0", "0s" and "0x" give the same record.
Result<DurationOrCount> ParseDurationOrCountValue(std::string_view text, bool zero_allowed) {
  if (!text.empty() && text.back() == 'x') {
    const SignedNumber count =
        ParseSignedNumber(text.substr(0, text.size() - 1), NumberSyntax::kDecimal);
    if (count.status != NumberStatus::kOk || count.value < 0 ||
        (count.value == 0 && !zero_allowed)) {
      return ReasonError<DurationOrCount>(kReasonInvalidCount);
    }
    return Result<DurationOrCount>::Ok(DurationOrCount{0, count.value});
  }
  const Result<std::int64_t> duration = ParseDurationValue(text);
  // The reason from ParseDurationValue is dropped: malformed text, a negative duration and a
  // forbidden zero share one message.
  if (!duration.ok() || duration.value() < 0 || (duration.value() == 0 && !zero_allowed)) {
    return ReasonError<DurationOrCount>(kReasonInvalidDuration);
  }
  return Result<DurationOrCount>::Ok(DurationOrCount{duration.value(), 0});
}

Result<Verbosity> ParseVerbosityValue(std::string_view text) {
  if (text == "true") return Result<Verbosity>::Ok(Verbosity::kVerbose);
  if (text == "false") return Result<Verbosity>::Ok(Verbosity::kQuiet);
  if (text == "test2json") return Result<Verbosity>::Ok(Verbosity::kFramed);
  return Result<Verbosity>::Error("invalid flag -test.v=" + std::string(text));
}

}  // namespace runner
