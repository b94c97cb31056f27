/*
 * Feeds option texts to the value parsers and checks what each one gives back: a parsed value or
 * an exact reason text. Rows for flags, signed and unsigned integers and durations share one row
 * template and one checking helper, while values that are either a duration or a count have a row
 * type of their own, because two numbers and a zero rule must be checked. The decimal number
 * parser and the verbosity parser are called directly in plain tests. The tests share only
 * constants, so they can run in any order.
 */
#include "runner/cli/option_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/case_names.h"

namespace runner {
namespace {

// These are the ends of the 64-bit range. One step past kMax gives "value out of range" for an
// integer but "parse error" for a duration, so the two kinds of row can't share their expected
// reasons.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// An expected outcome: a value, or the reason text.
template <typename T>
struct Case {
  std::string text;
  // Not compared when a reason is set; failing rows put 0 or false here only to fill the place.
  T value;
  std::string reason;  // empty when the text parses
};

// Returns void because the gtest ASSERT macros need that in a helper. T is deduced from both
// arguments, so a row type that doesn't match the parser's result type fails to compile.
template <typename T>
void ExpectOutcome(const Result<T>& result, const Case<T>& c) {
  // An empty reason selects the success branch. A failed ASSERT returns from here before value()
  // is read from a failed result or error() from a good one.
  if (c.reason.empty()) {
    ASSERT_TRUE(result.ok()) << "text " << c.text << ": " << result.error();
    EXPECT_EQ(result.value(), c.value) << "text " << c.text;
  } else {
    ASSERT_FALSE(result.ok()) << "text " << c.text << " parsed";
    EXPECT_EQ(result.error(), c.reason) << "text " << c.text;
  }
}

using FlagCase = Case<bool>;
class FlagValueTest : public testing::TestWithParam<FlagCase> {};

TEST_P(FlagValueTest, ParsesOrGivesReason) {
  ExpectOutcome(ParseFlagValue(GetParam().text), GetParam());
}

// Twelve spellings parse, six for each value. Case matters beyond the three listed forms of a
// word, so "TRUE" and "True" pass but "tRUE" fails, and blanks are not trimmed. The empty text is
// an error, not false.
INSTANTIATE_TEST_SUITE_P(
    Spellings, FlagValueTest,
    testing::Values(FlagCase{"1", true, ""}, FlagCase{"t", true, ""}, FlagCase{"T", true, ""},
                    FlagCase{"TRUE", true, ""}, FlagCase{"true", true, ""},
                    FlagCase{"True", true, ""}, FlagCase{"0", false, ""}, FlagCase{"f", false, ""},
                    FlagCase{"F", false, ""}, FlagCase{"FALSE", false, ""},
                    FlagCase{"false", false, ""}, FlagCase{"False", false, ""},
                    FlagCase{"", false, "parse error"}, FlagCase{"yes", false, "parse error"},
                    FlagCase{"tRUE", false, "parse error"}, FlagCase{" true", false, "parse error"},
                    FlagCase{"2", false, "parse error"}),
    testsupport::CaseNames([](const FlagCase& c) { return testsupport::NamePiece(c.text); }));

using SignedCase = Case<std::int64_t>;
class SignedValueTest : public testing::TestWithParam<SignedCase> {};

TEST_P(SignedValueTest, ParsesOrGivesReason) {
  ExpectOutcome(ParseSignedValue(GetParam().text), GetParam());
}

// A prefix picks the base and a bare leading 0 means octal: "010" is 8, and "08" fails because 8
// is no octal digit. A single underscore may stand between digits or after a prefix, so "0x_1f" is
// 31, but not first, last or doubled. The lowest value needs care, as its magnitude is kMax + 1.
// The text for 2^64 would wrap to 0, and 0xffffffffffffffff would turn into -1, if overflow went
// unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Spellings, SignedValueTest,
    testing::Values(
        SignedCase{"0", 0, ""}, SignedCase{"42", 42, ""}, SignedCase{"+42", 42, ""},
        SignedCase{"-42", -42, ""}, SignedCase{"0x10", 16, ""}, SignedCase{"0XfF", 255, ""},
        SignedCase{"010", 8, ""}, SignedCase{"0o17", 15, ""}, SignedCase{"0O17", 15, ""},
        SignedCase{"0b101", 5, ""}, SignedCase{"0B11", 3, ""}, SignedCase{"-0x10", -16, ""},
        SignedCase{"1_000", 1000, ""}, SignedCase{"0x_1f", 31, ""}, SignedCase{"0_7", 7, ""},
        SignedCase{"00", 0, ""}, SignedCase{"9223372036854775807", kMax, ""},
        SignedCase{"-9223372036854775808", kMin, ""}, SignedCase{"-0x8000000000000000", kMin, ""},
        SignedCase{"9223372036854775808", 0, "value out of range"},
        SignedCase{"-9223372036854775809", 0, "value out of range"},
        SignedCase{"18446744073709551616", 0, "value out of range"},
        SignedCase{"0xffffffffffffffff", 0, "value out of range"},
        // The range error wins when the overflow comes before a bad byte.
        SignedCase{"99999999999999999999z", 0, "value out of range"},
        SignedCase{"", 0, "parse error"}, SignedCase{"-", 0, "parse error"},
        SignedCase{"+-1", 0, "parse error"}, SignedCase{"08", 0, "parse error"},
        SignedCase{"0x", 0, "parse error"}, SignedCase{"0b2", 0, "parse error"},
        SignedCase{"1__0", 0, "parse error"}, SignedCase{"_1", 0, "parse error"},
        SignedCase{"1_", 0, "parse error"}, SignedCase{"0x_", 0, "parse error"},
        SignedCase{"1.5", 0, "parse error"}, SignedCase{" 1", 0, "parse error"},
        SignedCase{"1e3", 0, "parse error"}, SignedCase{"0xg", 0, "parse error"}),
    testsupport::CaseNames([](const SignedCase& c) { return testsupport::NamePiece(c.text); }));

using UnsignedCase = Case<std::uint64_t>;
class UnsignedValueTest : public testing::TestWithParam<UnsignedCase> {};

TEST_P(UnsignedValueTest, ParsesOrGivesReason) {
  ExpectOutcome(ParseUnsignedValue(GetParam().text), GetParam());
}

// Prefixes and underscores work as for signed values, but no sign is accepted, not even "+". The
// largest value is 2^64 - 1, and the next integer must be reported as out of range instead of
// wrapping to 0.
INSTANTIATE_TEST_SUITE_P(
    Spellings, UnsignedValueTest,
    testing::Values(UnsignedCase{"0x10", 16, ""}, UnsignedCase{"010", 8, ""},
                    UnsignedCase{"0b1_1", 3, ""},
                    UnsignedCase{"18446744073709551615", std::numeric_limits<std::uint64_t>::max(),
                                 ""},
                    UnsignedCase{"18446744073709551616", 0, "value out of range"},
                    UnsignedCase{"-1", 0, "parse error"}, UnsignedCase{"+1", 0, "parse error"},
                    UnsignedCase{"08", 0, "parse error"}, UnsignedCase{"abc", 0, "parse error"},
                    UnsignedCase{"", 0, "parse error"}),
    testsupport::CaseNames([](const UnsignedCase& c) { return testsupport::NamePiece(c.text); }));

// The decimal syntax still takes a sign and still tells a range error from a syntax error, but
// drops the base prefixes and underscores.
TEST(DecimalNumberTest, RejectsPrefixesAndUnderscores) {
  EXPECT_EQ(ParseSignedNumber("0x10", NumberSyntax::kDecimal).status, NumberStatus::kSyntax);
  EXPECT_EQ(ParseSignedNumber("1_0", NumberSyntax::kDecimal).status, NumberStatus::kSyntax);
  // The same text is 8 for ParseSignedValue; here the leading zero carries no meaning.
  const SignedNumber octal_looking = ParseSignedNumber("010", NumberSyntax::kDecimal);
  EXPECT_EQ(octal_looking.status, NumberStatus::kOk);
  EXPECT_EQ(octal_looking.value, 10);
  EXPECT_EQ(ParseSignedNumber("-12", NumberSyntax::kDecimal).value, -12);
  EXPECT_EQ(ParseSignedNumber("9223372036854775808", NumberSyntax::kDecimal).status,
            NumberStatus::kRange);
}

using DurationCase = Case<std::int64_t>;
class DurationValueTest : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationValueTest, ParsesOrGivesReason) {
  ExpectOutcome(ParseDurationValue(GetParam().text), GetParam());
}

// Durations are held as whole nanoseconds, so these are the factors for one millisecond and one
// second.
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kS = 1'000'000'000;

// A duration is a sum of numbers with units: "1h30m" is 3600 + 1800 = 5400 s, and "1.25h" is 4500
// s. Only a lone "0", with or without a sign, may omit the unit, hence "5" and even "00" fail.
// Both Unicode spellings of the micro sign count as "us". 2562048h is about 9.2233728e18 ns, just
// above kMax. A very long fraction must lose its tail without causing an overflow error.
INSTANTIATE_TEST_SUITE_P(
    Spellings, DurationValueTest,
    testing::Values(DurationCase{"0", 0, ""}, DurationCase{"-0", 0, ""}, DurationCase{"+0", 0, ""},
                    DurationCase{"0s", 0, ""}, DurationCase{"250ms", 250 * kMs, ""},
                    DurationCase{"1.25h", 4500 * kS, ""}, DurationCase{"1h30m", 5400 * kS, ""},
                    DurationCase{"-1s", -kS, ""}, DurationCase{"+2s", 2 * kS, ""},
                    DurationCase{"1.5ms", 1'500'000, ""}, DurationCase{".5s", kS / 2, ""},
                    DurationCase{"5.s", 5 * kS, ""}, DurationCase{"3us", 3000, ""},
                    DurationCase{"3\u00b5s", 3000, ""}, DurationCase{"3\u03bcs", 3000, ""},
                    DurationCase{"7ns", 7, ""}, DurationCase{"1m1s1ms", 61 * kS + kMs, ""},
                    DurationCase{"1.000000001s", kS + 1, ""},
                    // Digits below a nanosecond are dropped, not rounded.
                    DurationCase{"0.1234567891s", 123'456'789, ""},
                    DurationCase{"1.00000000000000000000001s", kS, ""},
                    DurationCase{"9223372036854775807ns", kMax, ""},
                    DurationCase{"-9223372036854775808ns", kMin, ""},
                    DurationCase{"9223372036854775808ns", 0, "parse error"},
                    DurationCase{"2562048h", 0, "parse error"}, DurationCase{"", 0, "parse error"},
                    DurationCase{"-", 0, "parse error"}, DurationCase{"5", 0, "parse error"},
                    DurationCase{"1", 0, "parse error"}, DurationCase{"s", 0, "parse error"},
                    DurationCase{".s", 0, "parse error"}, DurationCase{"1x", 0, "parse error"},
                    DurationCase{"1S", 0, "parse error"}, DurationCase{"1 s", 0, "parse error"},
                    DurationCase{"1s2", 0, "parse error"}, DurationCase{"1..5s", 0, "parse error"},
                    DurationCase{"--1s", 0, "parse error"}, DurationCase{"00", 0, "parse error"}),
    testsupport::CaseNames([](const DurationCase& c) { return testsupport::NamePiece(c.text); }));

// A row fills at most one of duration_ns and count and leaves the other at 0, which the test
// checks too. The reason is empty when the text should parse.
struct DurationOrCountCase {
  std::string text;
  bool zero_allowed;
  std::int64_t duration_ns;
  std::int64_t count;
  std::string reason;
};

class DurationOrCountValueTest : public testing::TestWithParam<DurationOrCountCase> {};

TEST_P(DurationOrCountValueTest, ParsesOrGivesReason) {
  const DurationOrCountCase& c = GetParam();
  const Result<DurationOrCount> result = ParseDurationOrCountValue(c.text, c.zero_allowed);
  if (c.reason.empty()) {
    ASSERT_TRUE(result.ok()) << c.text << ": " << result.error();
    EXPECT_EQ(result.value().duration_ns, c.duration_ns) << c.text;
    EXPECT_EQ(result.value().count, c.count) << c.text;
  } else {
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.error(), c.reason) << c.text;
  }
}

// A final "x" makes the text a count, and that choice also decides which reason is given. So "0x"
// is a zero count and not an unfinished hexadecimal number, and "0x10x" fails because counts are
// plain decimal. The zero_allowed setting admits zero alone: "-3x" and "-1s" fail with either
// setting.
INSTANTIATE_TEST_SUITE_P(
    Spellings, DurationOrCountValueTest,
    testing::Values(DurationOrCountCase{"100x", false, 0, 100, ""},
                    DurationOrCountCase{"+3x", false, 0, 3, ""},
                    DurationOrCountCase{"2s", false, 2 * kS, 0, ""},
                    DurationOrCountCase{"500ms", false, 500 * kMs, 0, ""},
                    DurationOrCountCase{"0x", true, 0, 0, ""},
                    DurationOrCountCase{"0s", true, 0, 0, ""},
                    DurationOrCountCase{"0", true, 0, 0, ""},
                    DurationOrCountCase{"0x", false, 0, 0, "invalid count"},
                    DurationOrCountCase{"-3x", false, 0, 0, "invalid count"},
                    DurationOrCountCase{"-3x", true, 0, 0, "invalid count"},
                    DurationOrCountCase{"1.5x", false, 0, 0, "invalid count"},
                    DurationOrCountCase{"0x10x", false, 0, 0, "invalid count"},
                    DurationOrCountCase{"1_0x", false, 0, 0, "invalid count"},
                    DurationOrCountCase{"x", false, 0, 0, "invalid count"},
                    DurationOrCountCase{"9223372036854775808x", false, 0, 0, "invalid count"},
                    DurationOrCountCase{"0s", false, 0, 0, "invalid duration"},
                    DurationOrCountCase{"0", false, 0, 0, "invalid duration"},
                    DurationOrCountCase{"5", false, 0, 0, "invalid duration"},
                    DurationOrCountCase{"-1s", false, 0, 0, "invalid duration"},
                    DurationOrCountCase{"-1s", true, 0, 0, "invalid duration"},
                    DurationOrCountCase{"", false, 0, 0, "invalid duration"}),
    testsupport::CaseNames([](const DurationOrCountCase& c) {
      // Five texts occur with both settings. gtest needs distinct names within a suite, so the
      // setting has to be part of the name.
      return testsupport::NamePiece(c.text) + (c.zero_allowed ? "_zero_allowed" : "");
    }));

// Verbosity does not take the usual flag spellings: "1", "t" and "True" are refused here although
// ParseFlagValue accepts them.
TEST(VerbosityValueTest, AcceptsExactlyThreeWords) {
  EXPECT_EQ(ParseVerbosityValue("true").value(), Verbosity::kVerbose);
  EXPECT_EQ(ParseVerbosityValue("false").value(), Verbosity::kQuiet);
  EXPECT_EQ(ParseVerbosityValue("test2json").value(), Verbosity::kFramed);
  for (const char* bad : {"1", "True", "", "test2JSON", "t"}) {
    const Result<Verbosity> result = ParseVerbosityValue(bad);
    ASSERT_FALSE(result.ok()) << bad;
    // The reason names the option and repeats the text, unlike the fixed "parse error" of the
    // other parsers.
    EXPECT_EQ(result.error(), std::string("invalid flag -test.v=") + bad);
  }
}

}  // namespace
}  // namespace runner
