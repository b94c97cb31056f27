// Parsers for the value kinds of the command line: flag, signed and unsigned
// integer, duration, duration-or-count and verbosity. Each returns the value
// or the reason that the option messages print ("parse error", ...).
#pragma once

#include <cstdint>
#include <string_view>

#include "runner/cli/run_options.h"
#include "runner/core/result.h"

namespace runner {

inline constexpr std::string_view kReasonParseError = "parse error";
inline constexpr std::string_view kReasonOutOfRange = "value out of range";
inline constexpr std::string_view kReasonInvalidCount = "invalid count";
inline constexpr std::string_view kReasonInvalidDuration = "invalid duration";

// How an integer text failed, for callers that word the error themselves.
enum class NumberStatus { kOk, kSyntax, kRange };

struct SignedNumber {
  std::int64_t value = 0;
  NumberStatus status = NumberStatus::kOk;
};

struct UnsignedNumber {
  std::uint64_t value = 0;
  NumberStatus status = NumberStatus::kOk;
};

// Which integer spellings are accepted.
enum class NumberSyntax {
  kDecimal,   // digits only
  kPrefixed,  // also 0x, 0o, 0b and a leading 0 (octal), with single underscores
              // between digits
};

// Digits without a sign. A range error is reported as soon as the value
// overflows, before later bytes are looked at.
UnsignedNumber ParseUnsignedNumber(std::string_view text, NumberSyntax syntax);
// An optional "+" or "-", then ParseUnsignedNumber's digits; the signed 64-bit
// range.
SignedNumber ParseSignedNumber(std::string_view text, NumberSyntax syntax);

// "1", "t", "T", "TRUE", "true", "True" and the six false spellings.
Result<bool> ParseFlagValue(std::string_view text);
Result<std::int64_t> ParseSignedValue(std::string_view text);
Result<std::uint64_t> ParseUnsignedValue(std::string_view text);

// "0", or an optional sign and one or more pairs of a decimal number (with an
// optional fraction) and a unit: ns, us, µs (U+00B5), μs (U+03BC), ms, s, m, h.
// Returns nanoseconds; any malformed or overflowing text gives "parse error".
Result<std::int64_t> ParseDurationValue(std::string_view text);

// "<n>x" is a count (decimal with an optional sign), anything else a duration.
// Negative values, and zero unless `zero_allowed`, are rejected.
Result<DurationOrCount> ParseDurationOrCountValue(std::string_view text, bool zero_allowed);

// "true" (verbose), "false" (quiet) or "test2json" (framed); anything else
// gives the reason "invalid flag -test.v=<text>".
Result<Verbosity> ParseVerbosityValue(std::string_view text);

}  // namespace runner
