/*
 * Checks how Quote puts text in double quotes and which characters it escapes, together with
 * IsPrintable, which sorts code points into shown and hidden. The quoting table covers plain text,
 * control characters, malformed UTF-8 and valid but unprintable code points.
 */
#include "runner/text/quote.h"

#include <gtest/gtest.h>

#include <string>

#include "runner/text/printable.h"
#include "tests/support/case_names.h"

namespace runner {
namespace {

struct QuoteCase {
  std::string text;
  std::string quoted;
};

class QuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, QuotesAndEscapes) { EXPECT_EQ(Quote(GetParam().text), GetParam().quoted); }

INSTANTIATE_TEST_SUITE_P(
    Texts, QuoteTest,
    testing::Values(
        QuoteCase{"", R"("")"}, QuoteCase{"off", R"("off")"}, QuoteCase{"a b", R"("a b")"},
        QuoteCase{"(", R"("(")"}, QuoteCase{R"(say "hi")", R"("say \"hi\"")"},
        QuoteCase{R"(a\b)", R"("a\\b")"}, QuoteCase{"`x`", R"("`x`")"},
        QuoteCase{"\t\n\r\v\f\a\b", R"("\t\n\r\v\f\a\b")"},
        QuoteCase{std::string("\0", 1), R"("\x00")"}, QuoteCase{"\x1b\x7f", R"("\x1b\x7f")"},
        // Valid printable UTF-8 stays; invalid bytes are shown one by one.
        QuoteCase{"\u00b5s \u65e5", "\"\u00b5s \u65e5\""}, QuoteCase{"\xff\xfe", R"("\xff\xfe")"},
        QuoteCase{"\xe2\x82", R"("\xe2\x82")"},
        QuoteCase{"\xc0\xaf", R"("\xc0\xaf")"},          // overlong "/"
        QuoteCase{"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // a surrogate
        QuoteCase{"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},   // U+FFFD itself is printable
        // Not printable: other spaces, controls, format characters.
        QuoteCase{"\u00a0", R"("\u00a0")"}, QuoteCase{"\u0085", R"("\u0085")"},
        QuoteCase{"\u200b", R"("\u200b")"}, QuoteCase{"\u2028", R"("\u2028")"},
        QuoteCase{"\U000e0001", R"("\U000e0001")"}, QuoteCase{"\U0001f600", "\"\U0001f600\""}),
    testsupport::CaseNames([](const QuoteCase& c) { return testsupport::NamePiece(c.text); }));

// The combining accent U+0301 counts as printable although it has no width of its own, and the
// ASCII space is the one space in the printable list.
TEST(PrintableTest, FollowsTheGeneralCategories) {
  for (const char32_t printable : {U'a', U'Z', U'0', U'~', U' ', U'\u00e9', U'\u0301', U'\u00b5',
                                   U'\u20ac', U'\u3042', U'\U0001f600'}) {
    // The cast makes a failure report the code point as a number.
    EXPECT_TRUE(IsPrintable(printable)) << static_cast<unsigned>(printable);
  }
  for (const char32_t hidden : {U'\0', U'\t', U'\x7f', U'\u0080', U'\u00a0', U'\u00ad', U'\u2000',
                                U'\u3000', U'\ufeff', U'\U000e0001', U'\U0010ffff'}) {
    EXPECT_FALSE(IsPrintable(hidden)) << static_cast<unsigned>(hidden);
  }
}

}  // namespace
}  // namespace runner
