/*
 * Pins the exact wording of the errors that CompileRegexp returns for malformed patterns, and
 * checks how the compiled RE2 objects match. The error table goes through a parameterised test
 * that wants a failed result and compares its full message. A separate test searches with patterns
 * that do compile.
 */
#include "runner/select/regexp_compile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_names.h"

namespace runner {
namespace {

struct CompileErrorCase {
  std::string pattern;
  // The message without its common prefix "error parsing regexp: ", which the test body puts in
  // front.
  std::string error;
};

class CompileRegexpErrorTest : public testing::TestWithParam<CompileErrorCase> {};

TEST_P(CompileRegexpErrorTest, WordsTheReasonAndTheOffendingPart) {
  const Result<std::unique_ptr<const RE2>> compiled = CompileRegexp(GetParam().pattern);
  // This has to be an ASSERT: error() is only meaningful once the result is known to have failed.
  ASSERT_FALSE(compiled.ok()) << GetParam().pattern;
  EXPECT_EQ(compiled.error(), "error parsing regexp: " + GetParam().error);
}

// The part in backquotes depends on the error: the whole pattern for "a(b", just the operators
// "++" for "a++", just "{2,1}" for "x{2,1}", and nothing for a trailing backslash.
INSTANTIATE_TEST_SUITE_P(
    Patterns, CompileRegexpErrorTest,
    testing::Values(CompileErrorCase{"(", "missing closing ): `(`"},
                    CompileErrorCase{"a(b", "missing closing ): `a(b`"},
                    CompileErrorCase{"a)b", "unexpected ): `a)b`"},
                    CompileErrorCase{"[a", "missing closing ]: `[a`"},
                    CompileErrorCase{"a++", "invalid nested repetition operator: `++`"},
                    CompileErrorCase{"*", "missing argument to repetition operator: `*`"},
                    CompileErrorCase{"x{2,1}", "invalid repeat count: `{2,1}`"},
                    CompileErrorCase{"[z-a]", "invalid character class range: `z-a`"},
                    CompileErrorCase{"[[:foo:]]", "invalid character class range: `[:foo:]`"},
                    CompileErrorCase{"\\8", "invalid escape sequence: `\\8`"},
                    CompileErrorCase{"a\\", "trailing backslash at end of expression: ``"},
                    CompileErrorCase{"(?<", "invalid or unsupported Perl syntax: `(?<`"},
                    CompileErrorCase{"(?P<>a)", "invalid named capture group: `(?P<>`"},
                    CompileErrorCase{"\xff", "invalid UTF-8: `\xff`"},
                    CompileErrorCase{"\\pL{500}\\pL{500}",
                                     "expression too large: `\\pL{500}\\pL{500}`"}),
    testsupport::CaseNames([](const CompileErrorCase& c) {
      return testsupport::NamePiece(c.pattern);
    }));

TEST(CompileRegexpTest, CompiledPatternsSearchCaseSensitively) {
  const Result<std::unique_ptr<const RE2>> compiled = CompileRegexp("Map");
  ASSERT_TRUE(compiled.ok());
  // PartialMatch is unanchored, so "Map" is found in the middle of the name.
  EXPECT_TRUE(RE2::PartialMatch("TestMapRetention", *compiled.value()));
  EXPECT_FALSE(RE2::PartialMatch("TestmapRetention", *compiled.value()));
  // An embedded NUL byte is part of the pattern, not its end.
  const Result<std::unique_ptr<const RE2>> nul = CompileRegexp(std::string("a\0b", 3));
  ASSERT_TRUE(nul.ok());
  // A pattern cut at the NUL would be plain "a" and would match here.
  EXPECT_FALSE(RE2::PartialMatch("a", *nul.value()));
}

}  // namespace
}  // namespace runner
