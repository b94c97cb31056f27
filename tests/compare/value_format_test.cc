// Numbers as the tables and plot axes print them.
#include "tools/compare/value_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/case_names.h"

namespace {

using namespace korvid::compare;

// The text does double duty: it is the expected output and also what the instantiation below
// builds the test's name from.
struct FormatCase {
  const char* unit;
  double value;
  const char* text;
};

class FormatValueTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatValueTest, FourSignificantDigitsInAScaledUnit) {
  EXPECT_EQ(FormatValue(GetParam().unit, GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatValueTest,
    testing::Values(
        FormatCase{"ns/op", 1773448, "1.773 ms"}, FormatCase{"ns/op", 17137, "17.14 µs"},
        FormatCase{"ns/op", 267.1, "267.1 ns"}, FormatCase{"ns/op", 0.37, "0.3700 ns"},
        FormatCase{"ns/op", 999.96, "1.000 µs"}, FormatCase{"ns/op", 0, "0 ns"},
        FormatCase{"ns/op", 2.5e9, "2.500 s"}, FormatCase{"B/op", 0, "0 B"},
        FormatCase{"B/op", 512, "512 B"}, FormatCase{"B/op", 4477431, "4.270 MiB"},
        FormatCase{"B/op", 2097200, "2.000 MiB"}, FormatCase{"allocs/op", 37, "37"},
        FormatCase{"allocs/op", 3.5, "3.500"}, FormatCase{"MB/s", 123456, "123.5k"},
        FormatCase{"MB/s", -0.25, "-0.2500"},
        // Past the largest scale: exponent form, not a row of digits.
        FormatCase{"ns/op", 12340e9, "12340 s"}, FormatCase{"ns/op", 1e29, "1.000e+20 s"},
        FormatCase{"ns/op", 1.7e308, "1.700e+299 s"}, FormatCase{"B/op", 1e29, "9.313e+19 GiB"},
        FormatCase{"instructions/op", 1.5e300, "1.500e+291G"}),
    testsupport::CaseNames([](const FormatCase& c) { return testsupport::NamePiece(c.text); }));

// Unlike FormatValue, trailing zeros are dropped: 2500000 ns gives 2.5 ms, not 2.500 ms.
TEST(ValueFormatTest, ShortValuesForTicks) {
  EXPECT_EQ(FormatShortValue("ns/op", 10000, 3), "10 µs");
  EXPECT_EQ(FormatShortValue("ns/op", 2500000, 3), "2.5 ms");
  EXPECT_EQ(FormatShortValue("B/op", 1024, 3), "1 KiB");
  EXPECT_EQ(FormatShortValue("B/op", 3 * 1048576.0, 3), "3 MiB");
}

// FormatDelta takes a fraction and multiplies by 100, whereas FormatPercent takes a figure already
// in percent.
TEST(ValueFormatTest, DeltasAndPValues) {
  EXPECT_EQ(FormatDelta(-0.09569), "-9.57%");
  EXPECT_EQ(FormatDelta(0.004), "+0.40%");
  EXPECT_EQ(FormatDelta(NAN), "n/a");
  EXPECT_EQ(FormatPValue(0.7963), "0.796");
  EXPECT_EQ(FormatPValue(1), "1.000");
  EXPECT_EQ(FormatPValue(1.0825e-05), "1.1e-05");
  // Exponent form down to 1e-300; below that (and 0, where the normal
  // tail underflows) only the bound.
  EXPECT_EQ(FormatPValue(3.04e-200), "3.0e-200");
  EXPECT_EQ(FormatPValue(1e-305), "< 1e-300");
  EXPECT_EQ(FormatPValue(0), "< 1e-300");
  // Times 100 this is 1.7e308, just within the range of a double, so the exponent form is tested
  // near the overflow edge.
  EXPECT_EQ(FormatDelta(1.7e306), "+1.700e+308%");
  // Two decimals would print +0.00%, the same as no change at all, so a tiny delta gets more
  // decimals.
  EXPECT_EQ(FormatDelta(0.00001234), "+0.0012%");
  EXPECT_EQ(FormatDelta(0), "+0.00%");
  EXPECT_EQ(FormatPercent(8.5e307), "8.500e+307%");
  EXPECT_EQ(FormatPercent(39.28), "39.3%");
}

TEST(ValueFormatTest, CountedFiguresKeepEveryDigit) {
  EXPECT_EQ(FormatCountedValue(31.02), "31.02");
  EXPECT_EQ(FormatCountedValue(1234567.5), "1234567.5");
  // The difference is the second argument minus the first, so a drop from 31.02 to 29.50 is
  // negative.
  EXPECT_EQ(FormatCountedDifference(31.02, 29.50), "-1.52");
  EXPECT_EQ(FormatCountedDifference(412.75, 410.2), "-2.55");
  EXPECT_EQ(FormatCountedDifference(7, 7), "0");
  // Rounded to the figures' precision, not printed with the subtraction's noise.
  EXPECT_EQ(FormatCountedDifference(1947.09, 1947.08), "-0.01");
  EXPECT_EQ(FormatCountedDifference(11973450, 11972449), "-1001");
  // The finer of the two figures sets the precision: three decimals from 0.929, though 0.9 has
  // one.
  EXPECT_EQ(FormatCountedDifference(0.929, 0.9), "-0.029");
}

TEST(ValueFormatTest, DisplayWidthCountsCodePoints) {
  // In UTF-8 the µ takes two bytes, so this string has nine bytes but fills eight columns.
  EXPECT_EQ(DisplayWidth("17.14 µs"), 8u);
  EXPECT_EQ(DisplayWidth(""), 0u);
}

}  // namespace
