/*
 * Checks how RewriteName turns free text into a name: white space becomes "_", unprintable
 * characters become visible escapes, and printable ones, quotes and backslashes included, stay as
 * they are. A second test probes IsWhiteSpace directly at the edges of its ranges.
 */
#include "runner/select/rewrite_name.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_names.h"

namespace runner {
namespace {

struct RewriteCase {
  std::string text;
  std::string rewritten;
};

class RewriteNameTest : public testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteNameTest, Rewrites) { EXPECT_EQ(RewriteName(GetParam().text), GetParam().rewritten); }

// White space is replaced one for one and runs are not merged: the five control characters and the
// space before "x" give six underscores. The text with a NUL passes its length, since a plain
// literal would end at that byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, RewriteNameTest,
    testing::Values(RewriteCase{"", ""}, RewriteCase{"Map Retention", "Map_Retention"},
                    RewriteCase{"^Test[A-Z]+$", "^Test[A-Z]+$"},
                    RewriteCase{R"(a\d"')", R"(a\d"')"}, RewriteCase{"\t\n\v\f\r x", "______x"},
                    RewriteCase{"\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000",
                                "__________"},
                    RewriteCase{"\a\b", R"(\a\b)"},
                    RewriteCase{std::string("\0\x1b\x7f", 3), R"(\x00\x1b\x7f)"},
                    RewriteCase{"\u200b\u00ad", R"(\u200b\u00ad)"},
                    RewriteCase{"\U000e0001", R"(\U000e0001)"},
                    RewriteCase{"\u00e9\u65e5", "\u00e9\u65e5"},
                    // An invalid byte reads as U+FFFD, which is printable and copied as
                    // such.
                    RewriteCase{"a\xffz", "a\xef\xbf\xbdz"}),
    testsupport::CaseNames([](const RewriteCase& c) { return testsupport::NamePiece(c.text); }));

// The false cases sit just outside the ranges: U+1FFF and U+200B around U+2000 to U+200A, 0x08 and
// 0x0E around tab to carriage return.
TEST(WhiteSpaceTest, KnowsTheBoundaries) {
  EXPECT_TRUE(IsWhiteSpace(U'\u2000'));
  EXPECT_TRUE(IsWhiteSpace(U'\u200a'));
  EXPECT_FALSE(IsWhiteSpace(U'\u200b'));
  EXPECT_FALSE(IsWhiteSpace(U'\u1fff'));
  EXPECT_FALSE(IsWhiteSpace(U'\x08'));
  EXPECT_FALSE(IsWhiteSpace(U'\x0e'));
  EXPECT_FALSE(IsWhiteSpace(U'_'));
}

}  // namespace
}  // namespace runner
