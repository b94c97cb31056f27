// Fuzz target: the value parsers of the command line. Integers are checked
// against an independent reading of the same syntax (sign, base prefix,
// underscores, then the standard library's digit conversion); durations by
// the round trip through their text form, for the input as a text and for
// eight input bytes taken as a duration.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "runner/cli/option_values.h"
#include "runner/text/duration_text.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_text.h"

namespace {

using korvid_fuzz::Visible;

// 2^63, the magnitude of the smallest signed 64-bit value. The largest positive value is one less,
// so CheckSigned picks its limit by sign.
constexpr std::uint64_t kSignedMagnitudeLimit = std::uint64_t{1} << 63;

// What the reference reading makes of an integer text.
struct Expected {
  // Stays false on every early return, so a default Expected means malformed text. Callers must
  // test this before in_range, since ReadDigits sets in_range for the valid start of a text like
  // "12z" too.
  bool well_formed = false;
  // ReadDigits judges this against unsigned 64 bits; CheckSigned narrows it to the signed range
  // afterwards.
  bool in_range = false;
  // Without the sign, and meaningful only when in_range is true; an overflowing text leaves it 0.
  std::uint64_t magnitude = 0;
  bool negative = false;
};

// Changes ASCII letters only, so the result depends on no locale and bytes above 0x7f pass
// through, which std::tolower would not accept as negative chars.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Digits of `base`, with underscores only between two digits (a base
// prefix counts as a digit), none first unless after a prefix, none last.
Expected ReadDigits(std::string_view digits, int base, bool after_prefix) {
  Expected expected;
  // Also guards front() and back() below; a bare "0x" ends here, as nothing follows its prefix.
  if (digits.empty()) return expected;
  if (digits.front() == '_' && !after_prefix) return expected;
  if (digits.back() == '_' || digits.find("__") != std::string_view::npos) return expected;
  std::string plain;
  for (const char c : digits) {
    if (c != '_') plain += c;
  }
  if (plain.empty()) return expected;
  std::uint64_t value = 0;
  // from_chars for an unsigned type takes neither a sign nor a base prefix, so the "-5" left over
  // from "+-5" is an invalid argument and "0x0x1" stops at the second x.
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value, base);
  if (error == std::errc::invalid_argument) return expected;
  // Out of range or not, every byte must have been a digit.
  if (error == std::errc::result_out_of_range) {
    // On overflow from_chars still moves end past all matching digits. "18446744073709551616" is
    // therefore well formed but out of range, while the same digits followed by "z" are malformed.
    expected.well_formed = end == plain.data() + plain.size();
    return expected;
  }
  // from_chars stops without an error at the first byte that is no digit of the base, so only
  // reaching the end shows that the whole text was a number.
  expected.well_formed = end == plain.data() + plain.size();
  expected.in_range = true;
  expected.magnitude = value;
  return expected;
}

// Strips one sign, picks the base, and leaves the digits to ReadDigits. With prefixed set,
// "-0x1_F" becomes "1_F" in base 16, giving magnitude 31 and negative true.
Expected ReadInteger(std::string_view text, bool prefixed, bool sign_allowed) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    if (!sign_allowed) return {};
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  Expected expected;
  // Prefixes have no meaning here: "010" reads as 10, where the prefixed syntax gives 8, and
  // "0x10" is malformed because the digits stop at the x.
  if (!prefixed) {
    // Decimal: digits only.
    if (text.empty() || text.find('_') != std::string_view::npos) return {};
    expected = ReadDigits(text, 10, false);
  } else if (text.size() >= 2 && text[0] == '0' &&
             (Lower(text[1]) == 'x' || Lower(text[1]) == 'o' || Lower(text[1]) == 'b')) {
    const int base = Lower(text[1]) == 'x' ? 16 : Lower(text[1]) == 'o' ? 8 : 2;
    expected = ReadDigits(text.substr(2), base, true);
  } else if (text.size() >= 2 && text[0] == '0') {
    // Dropping only the 0 lets "0_7" read as 7, while "08" is malformed, 8 being no octal digit. A
    // lone "0" is too short for this branch and is read as decimal.
    expected = ReadDigits(text.substr(1), 8, true);  // a leading 0 is the octal prefix
  } else {
    expected = ReadDigits(text, 10, false);
  }
  // Set last, because ReadDigits returns a fresh Expected that knows nothing of the sign.
  expected.negative = negative;
  return expected;
}

void CheckSigned(std::string_view text, bool prefixed) {
  const std::string where =
      std::string(prefixed ? "prefixed" : "decimal") + " signed " + Visible(text);
  const runner::SignedNumber parsed = runner::ParseSignedNumber(
      text, prefixed ? runner::NumberSyntax::kPrefixed : runner::NumberSyntax::kDecimal);
  Expected expected = ReadInteger(text, prefixed, true);
  // The magnitude fits in 64 unsigned bits at this point but may not fit the signed type:
  // 9223372036854775808 is in range only with a minus sign.
  if (expected.in_range) {
    const std::uint64_t limit =
        expected.negative ? kSignedMagnitudeLimit : kSignedMagnitudeLimit - 1;
    expected.in_range = expected.magnitude <= limit;
  }
  if (!expected.well_formed) {
    // Any status but kOk will do for malformed text; which one is not compared.
    FUZZ_CHECK(parsed.status != runner::NumberStatus::kOk, where);
  } else if (!expected.in_range) {
    FUZZ_CHECK(parsed.status == runner::NumberStatus::kRange, where);
  } else {
    // Negating while still unsigned wraps instead of overflowing, so magnitude 2^63 becomes the
    // smallest signed value; negating it after the cast would be undefined.
    const std::int64_t value = expected.negative ? static_cast<std::int64_t>(0 - expected.magnitude)
                                                 : static_cast<std::int64_t>(expected.magnitude);
    FUZZ_CHECK(parsed.status == runner::NumberStatus::kOk && parsed.value == value,
               where + " got " + std::to_string(parsed.value));
  }
}

void CheckUnsigned(std::string_view text, bool prefixed) {
  const std::string where =
      std::string(prefixed ? "prefixed" : "decimal") + " unsigned " + Visible(text);
  const runner::UnsignedNumber parsed = runner::ParseUnsignedNumber(
      text, prefixed ? runner::NumberSyntax::kPrefixed : runner::NumberSyntax::kDecimal);
  // With signs disallowed, even "+5" counts as malformed. The magnitude already has the result's
  // width, so no further narrowing is needed.
  const Expected expected = ReadInteger(text, prefixed, false);
  if (!expected.well_formed) {
    FUZZ_CHECK(parsed.status != runner::NumberStatus::kOk, where);
  } else if (!expected.in_range) {
    FUZZ_CHECK(parsed.status == runner::NumberStatus::kRange, where);
  } else {
    FUZZ_CHECK(parsed.status == runner::NumberStatus::kOk && parsed.value == expected.magnitude,
               where + " got " + std::to_string(parsed.value));
  }
}

// The option-level parsers word the same outcomes as reasons.
void CheckOptionIntegers(std::string_view text) {
  const std::string where = "option integer " + Visible(text);
  const runner::Result<std::int64_t> signed_value = runner::ParseSignedValue(text);
  const runner::SignedNumber signed_number =
      runner::ParseSignedNumber(text, runner::NumberSyntax::kPrefixed);
  FUZZ_CHECK(signed_value.ok() == (signed_number.status == runner::NumberStatus::kOk), where);
  if (signed_value.ok()) FUZZ_CHECK(signed_value.value() == signed_number.value, where);
  if (!signed_value.ok()) {
    // Only kRange maps to the out-of-range reason; every other failing status must be worded as a
    // parse error.
    FUZZ_CHECK(signed_value.error() == (signed_number.status == runner::NumberStatus::kRange
                                            ? runner::kReasonOutOfRange
                                            : runner::kReasonParseError),
               where + " reason " + signed_value.error());
  }
  const runner::Result<std::uint64_t> unsigned_value = runner::ParseUnsignedValue(text);
  const runner::UnsignedNumber unsigned_number =
      runner::ParseUnsignedNumber(text, runner::NumberSyntax::kPrefixed);
  FUZZ_CHECK(unsigned_value.ok() == (unsigned_number.status == runner::NumberStatus::kOk), where);
  if (unsigned_value.ok()) FUZZ_CHECK(unsigned_value.value() == unsigned_number.value, where);
}

// Compares values, not texts, since several spellings may stand for one duration. The message
// reads value() or error() according to ok(), and FUZZ_CHECK builds it only on a mismatch.
void CheckDurationRoundTrip(std::int64_t nanoseconds) {
  const std::string text = runner::DurationText(nanoseconds);
  const runner::Result<std::int64_t> parsed = runner::ParseDurationValue(text);
  FUZZ_CHECK(parsed.ok() && parsed.value() == nanoseconds,
             std::to_string(nanoseconds) + " printed as " + Visible(text) + " read back as " +
                 (parsed.ok() ? std::to_string(parsed.value()) : parsed.error()));
}

void CheckDurations(std::string_view text) {
  const std::string where = "duration " + Visible(text);
  const runner::Result<std::int64_t> duration = runner::ParseDurationValue(text);
  if (duration.ok()) {
    FUZZ_CHECK(!text.empty(), where);
    CheckDurationRoundTrip(duration.value());
  } else {
    FUZZ_CHECK(duration.error() == runner::kReasonParseError, where);
  }

  // Runs with zero refused and with zero accepted, as only the last sign check below depends on
  // it.
  for (const bool zero_allowed : {false, true}) {
    const runner::Result<runner::DurationOrCount> either =
        runner::ParseDurationOrCountValue(text, zero_allowed);
    if (!either.ok()) {
      FUZZ_CHECK(either.error() == runner::kReasonInvalidCount ||
                     either.error() == runner::kReasonInvalidDuration,
                 where);
      continue;
    }
    const runner::DurationOrCount value = either.value();
    FUZZ_CHECK(value.duration_ns >= 0 && value.count >= 0, where);
    // At most one of the two fields may be set, so the sum in the next check cannot overflow and
    // is positive exactly when one field is.
    FUZZ_CHECK(value.duration_ns == 0 || value.count == 0, where);
    FUZZ_CHECK(zero_allowed || value.duration_ns + value.count > 0, where);
    // A final x marks a count: "100x" must give the count that "100" gives in decimal syntax. Any
    // other accepted text must match what ParseDurationValue made of it.
    if (!text.empty() && text.back() == 'x') {
      const runner::SignedNumber count = runner::ParseSignedNumber(text.substr(0, text.size() - 1),
                                                                   runner::NumberSyntax::kDecimal);
      FUZZ_CHECK(count.status == runner::NumberStatus::kOk && count.value == value.count, where);
    } else {
      FUZZ_CHECK(duration.ok() && duration.value() == value.duration_ns, where);
    }
  }
}

// Words match by exact case, so "tRUE" is in neither list and must be refused.
void CheckWords(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse = {"0",     "f",     "F",
                                                             "FALSE", "false", "False"};
  const std::string where = "word " + Visible(text);
  const runner::Result<bool> flag = runner::ParseFlagValue(text);
  bool is_true = false;
  bool is_false = false;
  for (const std::string_view word : kTrue) is_true = is_true || word == text;
  for (const std::string_view word : kFalse) is_false = is_false || word == text;
  FUZZ_CHECK(flag.ok() == (is_true || is_false), where);
  // Comparing with is_true alone is enough: the check above has shown that the text is in one of
  // the lists.
  if (flag.ok()) FUZZ_CHECK(flag.value() == is_true, where);
  if (!flag.ok()) FUZZ_CHECK(flag.error() == runner::kReasonParseError, where);

  const runner::Result<runner::Verbosity> verbosity = runner::ParseVerbosityValue(text);
  FUZZ_CHECK(verbosity.ok() == (text == "true" || text == "false" || text == "test2json"), where);
  if (!verbosity.ok()) {
    FUZZ_CHECK(verbosity.error() == "invalid flag -test.v=" + std::string(text), where);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = korvid_fuzz::AsText(data, size);
  for (const bool prefixed : {false, true}) {
    CheckSigned(text, prefixed);
    CheckUnsigned(text, prefixed);
  }
  CheckOptionIntegers(text);
  CheckDurations(text);
  CheckWords(text);
  if (size >= sizeof(std::int64_t)) {
    std::int64_t nanoseconds = 0;
    // Copied rather than read through a cast pointer, since data need not be aligned for a 64-bit
    // integer. This reaches any bit pattern, including negative and extreme durations that texts
    // seldom hit.
    std::memcpy(&nanoseconds, data, sizeof nanoseconds);
    CheckDurationRoundTrip(nanoseconds);
  }
  return 0;
}
