/*
 * Checks how a run pattern and a skip pattern together select names. Patterns are split into
 * alternatives at "|" and into levels at "/", and the expression of a level is searched for in the
 * name's element at that level. Create gives either a matcher or a finished error line; FullName
 * then tells whether a name is selected and whether the match is partial, that is, whether the
 * pattern has more levels than the name. The suites cover flat names, nested names and the error
 * texts.
 */
#include "runner/select/name_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace runner {
namespace {

// The expected lists below are in this order, because the test walks these names one after the
// other. A name added here must also be added to the cases whose pattern it matches.
const std::vector<std::string> kLabNames = {
    "TestIterationOrder",       "TestMapRetention",       "BenchmarkClear",  "BenchmarkDeleteLoop",
    "BenchmarkInsertNoPresize", "BenchmarkInsertPresize", "BenchmarkLookup",
};

struct SelectionCase {
  std::string selection;
  std::string skip;
  std::vector<std::string> selected;  // of kLabNames, in table order
  std::vector<std::string> partial;   // of those selected
};

class NameSelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(NameSelectionTest, SelectsTheExpectedNames) {
  const SelectionCase& c = GetParam();
  const Result<NameMatcher> matcher = NameMatcher::Create(c.selection, "-test.run", c.skip);
  ASSERT_TRUE(matcher.ok()) << matcher.error();
  std::vector<std::string> selected;
  std::vector<std::string> partial;
  for (const std::string& name : kLabNames) {
    const NameMatcher::Match match = matcher.value().FullName(name);
    EXPECT_EQ(match.full_name, name);
    if (match.selected) selected.push_back(name);
    if (match.partial) partial.push_back(name);
    // A partial match is a kind of selection, so a name that is partial but not selected would be
    // a contradiction.
    if (match.partial) {
      EXPECT_TRUE(match.selected) << name;
    }
  }
  EXPECT_EQ(selected, c.selected) << "run=" << c.selection << " skip=" << c.skip;
  EXPECT_EQ(partial, c.partial) << "run=" << c.selection << " skip=" << c.skip;
}

const std::vector<std::string> kTests = {"TestIterationOrder", "TestMapRetention"};
const std::vector<std::string> kInserts = {"BenchmarkInsertNoPresize", "BenchmarkInsertPresize"};

// "Order/x" selects TestIterationOrder as partial: level 0 matches and level 1 has no element to
// test. In "/x" the empty level 0 accepts each name. A skip needs a full match, so "Order" removes
// TestIterationOrder and "Order/x" keeps it. The bar in "(Iteration|Retention)" does not split the
// pattern, or "(Iteration" would fail to compile. Matching respects case unless "(?i)" is given.
INSTANTIATE_TEST_SUITE_P(
    LabNames, NameSelectionTest,
    testing::Values(SelectionCase{"", "", kLabNames, {}},
                    SelectionCase{"Retention", "", {"TestMapRetention"}, {}},
                    SelectionCase{"Map", "", {"TestMapRetention"}, {}},
                    SelectionCase{"Iteration|Retention", "", kTests, {}},
                    SelectionCase{"(Iteration|Retention)", "", kTests, {}},
                    SelectionCase{"retention", "", {}, {}}, SelectionCase{"^TestMap$", "", {}, {}},
                    SelectionCase{"(?i)retention", "", {"TestMapRetention"}, {}},
                    SelectionCase{"Map Retention", "", {}, {}},
                    SelectionCase{"Order/x", "", {"TestIterationOrder"}, {"TestIterationOrder"}},
                    SelectionCase{"/x", "", kLabNames, kLabNames},
                    SelectionCase{"Test", "Order", {"TestMapRetention"}, {}},
                    SelectionCase{"Test", "Order/x", kTests, {}},
                    SelectionCase{"Insert", "", kInserts, {}},
                    SelectionCase{"Presize", "", kInserts, {}},
                    SelectionCase{"InsertPresize", "", {"BenchmarkInsertPresize"}, {}},
                    SelectionCase{"NoPresize$", "", {"BenchmarkInsertNoPresize"}, {}},
                    SelectionCase{"Clear|Lookup", "", {"BenchmarkClear", "BenchmarkLookup"}, {}},
                    SelectionCase{".",
                                  "Insert",
                                  {"TestIterationOrder", "TestMapRetention", "BenchmarkClear",
                                   "BenchmarkDeleteLoop", "BenchmarkLookup"},
                                  {}},
                    SelectionCase{"Clear/x", "", {"BenchmarkClear"}, {"BenchmarkClear"}},
                    // The first accepting alternative decides whether the selection is
                    // partial.
                    SelectionCase{"Clear/x|Clear", "", {"BenchmarkClear"}, {"BenchmarkClear"}},
                    SelectionCase{"Clear|Clear/x", "", {"BenchmarkClear"}, {}},
                    SelectionCase{"^$", "", {}, {}},
                    // A skip that is partial for one alternative and full for a later one
                    // does not skip.
                    SelectionCase{"Lookup", "Lookup/x|Lookup", {"BenchmarkLookup"}, {}}),
    testsupport::CaseNames([](const SelectionCase& c) {
      // The skip has to be part of the name: two cases select "Test" and differ in the skip alone,
      // and GoogleTest requires the names within a suite to be unique.
      return testsupport::NamePiece(c.selection) +
             (c.skip.empty() ? "" : "_skip_" + testsupport::NamePiece(c.skip));
    }));

TEST(NameMatcherLevelsTest, MatchesEachLevelOfANestedName) {
  // The skip's level 0 is empty and accepts any first element, so "/skipped" rejects by the second
  // element whatever the outer name is.
  const Result<NameMatcher> matcher = NameMatcher::Create("Outer/^in", "-test.run", "/skipped");
  ASSERT_TRUE(matcher.ok()) << matcher.error();
  const NameMatcher& m = matcher.value();
  EXPECT_TRUE(m.FullName("Outer/inner").selected);
  EXPECT_TRUE(m.FullName("Outer/inner/deeper").selected);  // levels past the pattern are accepted
  EXPECT_FALSE(m.FullName("Outer/the_inner").selected);    // "^" anchors at the level start
  EXPECT_FALSE(m.FullName("Other/inner").selected);
  EXPECT_FALSE(m.FullName("Outer/inner_skipped").selected);  // the skip matches level 1 fully
  // The outer name has to be selected although "^in" is still untested, since names below it may
  // match. The partial flag records that open question.
  const NameMatcher::Match outer = m.FullName("Outer");
  EXPECT_TRUE(outer.selected);
  EXPECT_TRUE(outer.partial);
  // The full name is not rewritten.
  EXPECT_EQ(m.FullName("Outer/in ner").full_name, "Outer/in ner");
}

// The space in the pattern becomes an underscore, but FullName matches the name as it is given.
// "Map Retention" is therefore searched for as "Map_Retention" and finds a name only if that name
// already has the underscore.
TEST(NameMatcherLevelsTest, RewritesElementsBeforeMatching) {
  const Result<NameMatcher> matcher = NameMatcher::Create("Map Retention", "-test.run", "");
  ASSERT_TRUE(matcher.ok());
  EXPECT_TRUE(matcher.value().FullName("TestMap_Retention").selected);
  EXPECT_FALSE(matcher.value().FullName("TestMap Retention").selected);
}

// The matcher is moved out of its Result and used afterwards, which would fail if it still relied
// on state left behind in the old object.
TEST(NameMatcherLevelsTest, IsMovable) {
  Result<NameMatcher> matcher = NameMatcher::Create("Lookup", "-test.bench", "");
  ASSERT_TRUE(matcher.ok());
  NameMatcher moved = std::move(matcher).value();
  EXPECT_TRUE(moved.FullName("BenchmarkLookup").selected);
  EXPECT_FALSE(moved.FullName("BenchmarkClear").selected);
}

struct InvalidCase {
  std::string selection;
  std::string option_name;
  std::string skip;
  // The complete line, from the "testing: " prefix to the newline, so that a caller can print it
  // unchanged.
  std::string message;
};

class InvalidPatternTest : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidPatternTest, GivesTheWholeMessageLine) {
  const InvalidCase& c = GetParam();
  const Result<NameMatcher> matcher = NameMatcher::Create(c.selection, c.option_name, c.skip);
  ASSERT_FALSE(matcher.ok());
  EXPECT_EQ(matcher.error(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, InvalidPatternTest,
    testing::Values(InvalidCase{"(", "-test.run", "",
                                "testing: invalid regexp for element 0 of -test.run "
                                "(\"(\"): error parsing "
                                "regexp: missing closing ): `(`\n"},
                    InvalidCase{"a|(", "-test.run", "",
                                "testing: invalid regexp for alternation 1 of element 0 of "
                                "-test.run "
                                "(\"(\"): error parsing regexp: missing closing ): `(`\n"},
                    InvalidCase{"(", "-test.bench", "",
                                "testing: invalid regexp for element 0 of -test.bench "
                                "(\"(\"): error parsing "
                                "regexp: missing closing ): `(`\n"},
                    InvalidCase{"ok/x**", "-test.run", "",
                                "testing: invalid regexp for element 1 of -test.run "
                                "(\"x**\"): error parsing "
                                "regexp: invalid nested repetition operator: `**`\n"},
                    InvalidCase{"", "-test.run", "a/[z-a]",
                                "testing: invalid regexp for element 1 of -test.skip "
                                "(\"[z-a]\"): error "
                                "parsing regexp: invalid character class range: `z-a`\n"},
                    // The selection is verified before the skip pattern.
                    InvalidCase{"*", "-test.run", ")",
                                "testing: invalid regexp for element 0 of -test.run "
                                "(\"*\"): error parsing "
                                "regexp: missing argument to repetition operator: `*`\n"},
                    // The message quotes the rewritten element.
                    InvalidCase{"a b(", "-test.run", "",
                                "testing: invalid regexp for element 0 of -test.run "
                                "(\"a_b(\"): error parsing "
                                "regexp: missing closing ): `a_b(`\n"},
                    InvalidCase{"\\", "-test.run", "",
                                "testing: invalid regexp for element 0 of -test.run "
                                "(\"\\\\\"): error parsing "
                                "regexp: trailing backslash at end of expression: ``\n"},
                    InvalidCase{"x{1001}", "-test.run", "",
                                "testing: invalid regexp for element 0 of -test.run "
                                "(\"x{1001}\"): error "
                                "parsing regexp: invalid repeat count: `{1001}`\n"},
                    InvalidCase{"\\q", "-test.run", "",
                                "testing: invalid regexp for element 0 of -test.run "
                                "(\"\\\\q\"): error parsing "
                                "regexp: invalid escape sequence: `\\q`\n"},
                    InvalidCase{"[a", "-test.run", "",
                                "testing: invalid regexp for element 0 of -test.run "
                                "(\"[a\"): error parsing "
                                "regexp: missing closing ]: `[a`\n"},
                    InvalidCase{"(?z)", "-test.run", "",
                                "testing: invalid regexp for element 0 of -test.run "
                                "(\"(?z)\"): error parsing "
                                "regexp: invalid or unsupported Perl syntax: `(?z`\n"}),
    testsupport::CaseNames([](const InvalidCase& c) {
      // The option name is included because "(" is tried for both -test.run and -test.bench, and
      // the two cases would otherwise share a name.
      return testsupport::NamePiece(c.option_name + " " + c.selection +
                                    (c.skip.empty() ? "" : " skip " + c.skip));
    }));

}  // namespace
}  // namespace runner
