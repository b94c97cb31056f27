/*
 * Checks how SplitNamePattern cuts a pattern into alternatives at "|" and each alternative into
 * elements at "/". Separators inside parentheses or square brackets, or after a backslash, stay in
 * the element. The pieces keep their source text, brackets and backslashes included. One
 * parameterised test compares the whole nested result for each row of the table.
 */
#include "runner/select/name_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace runner {
namespace {

using Alternatives = std::vector<std::vector<std::string>>;

struct SplitCase {
  std::string text;
  // The outer list follows "|", the inner lists follow "/": "a|b/c|" gives {"a"}, {"b", "c"} and
  // {""}.
  Alternatives alternatives;
};

class SplitNamePatternTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitNamePatternTest, SplitsAtTopLevelOnly) {
  EXPECT_EQ(SplitNamePattern(GetParam().text).alternatives, GetParam().alternatives)
      << "pattern " << GetParam().text;
}

// Empty text has no alternatives at all, while "|" has two, each holding one empty element. In
// "[(]/y" the "(" is inside a character class, so it opens no group and the "/" still splits.
INSTANTIATE_TEST_SUITE_P(
    Patterns, SplitNamePatternTest,
    testing::Values(SplitCase{"", {}}, SplitCase{"Map", {{"Map"}}}, SplitCase{"a/b", {{"a", "b"}}},
                    SplitCase{"a//b", {{"a", "", "b"}}}, SplitCase{"/x", {{"", "x"}}},
                    SplitCase{"x/", {{"x", ""}}}, SplitCase{"/", {{"", ""}}},
                    SplitCase{"Iteration|Retention", {{"Iteration"}, {"Retention"}}},
                    SplitCase{"(Iteration|Retention)", {{"(Iteration|Retention)"}}},
                    SplitCase{"a|b/c|", {{"a"}, {"b", "c"}, {""}}}, SplitCase{"|", {{""}, {""}}},
                    SplitCase{"[/|]x/y", {{"[/|]x", "y"}}}, SplitCase{"[(]/y", {{"[(]", "y"}}},
                    // An unmatched "]" does not open anything; an unmatched ")" leaves the
                    // depth below zero, so later separators stay inside the element.
                    SplitCase{"]/a", {{"]", "a"}}}, SplitCase{")/a|b", {{")/a|b"}}},
                    SplitCase{"(a/b", {{"(a/b"}}}, SplitCase{R"(a\/b|c)", {{R"(a\/b)"}, {"c"}}},
                    SplitCase{R"(a\|b)", {{R"(a\|b)"}}}, SplitCase{"a\\", {{"a\\"}}},
                    SplitCase{R"(\[/x)", {{R"(\[)", "x"}}}),
    testsupport::CaseNames([](const SplitCase& c) { return testsupport::NamePiece(c.text); }));

}  // namespace
}  // namespace runner
