/*
 * Runs the option parser on whole argument vectors and checks its three outcomes: options plus the
 * leftover arguments, a help request with status 0, and a failure with status 2. All calls go
 * through one wrapper that fixes the program name and processor limit, because the expected usage
 * text is built from the same two values. Tests that expect success use a second helper, which
 * checks the outcome and hands back the options. The last test drops fixed expectations and checks
 * rules that must hold for random vectors.
 */
#include "runner/cli/parse_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runner/cli/usage.h"
#include "tests/support/case_names.h"

namespace runner {
namespace {

using Args = std::vector<std::string>;

// A fixed number keeps the default of -test.parallel and the usage text the same on machines with
// different processor counts.
constexpr int kProcessorLimit = 8;

// The vector holds only the arguments; the program name is passed apart from them and must not be
// its first element.
ParseOutcome Parse(const Args& args) { return ParseOptions(args, "prog", kProcessorLimit); }

struct FailureCase {
  Args args;
  // Holds no line break; the test adds one before the listing.
  std::string message;  // the line before the usage listing
};

class ParseFailureTest : public testing::TestWithParam<FailureCase> {};

// The whole error text is compared, so anything extra before, between or after the message and the
// listing fails the row.
TEST_P(ParseFailureTest, GivesMessageUsageAndStatus2) {
  const ParseOutcome outcome = Parse(GetParam().args);
  ASSERT_FALSE(outcome.options.has_value());
  EXPECT_EQ(outcome.exit_status, 2);
  EXPECT_EQ(outcome.error_text, GetParam().message + "\n" + UsageText("prog", kProcessorLimit));
}

// A syntax error repeats the argument as typed, while an unknown option is named with one dash and
// without its value: "--test.nothing=1=2" is reported as -test.nothing. Flags say "invalid boolean
// value" and other options "invalid value ... for flag". The bad value is quoted with escapes, so
// a tab shows as \t. In the row with "-1" as a separate argument, the text is taken as the value
// of -test.count and then refused, since a count has no sign.
INSTANTIATE_TEST_SUITE_P(
    FailureRows, ParseFailureTest,
    testing::Values(
        FailureCase{{"---test.v"}, "bad flag syntax: ---test.v"},
        FailureCase{{"-=x"}, "bad flag syntax: -=x"},
        FailureCase{{"--=test.v"}, "bad flag syntax: --=test.v"},
        FailureCase{{"-x"}, "flag provided but not defined: -x"},
        FailureCase{{"-v"}, "flag provided but not defined: -v"},
        FailureCase{{"-run=Map"}, "flag provided but not defined: -run"},
        FailureCase{{"-test.V"}, "flag provided but not defined: -test.V"},
        FailureCase{{"-test.v", "--test.nothing=1=2"},
                    "flag provided but not defined: -test.nothing"},
        FailureCase{{"-test.count"}, "flag needs an argument: -test.count"},
        FailureCase{{"-test.short", "--test.run"}, "flag needs an argument: -test.run"},
        FailureCase{{"-test.v=1"},
                    "invalid boolean value \"1\" for -test.v: invalid flag -test.v=1"},
        FailureCase{{"-test.v="}, "invalid boolean value \"\" for -test.v: invalid flag -test.v="},
        FailureCase{{"-test.short=yes"},
                    "invalid boolean value \"yes\" for -test.short: parse error"},
        FailureCase{{"-test.benchmem=\t"},
                    "invalid boolean value \"\\t\" for -test.benchmem: parse error"},
        FailureCase{{"-test.count=abc"}, "invalid value \"abc\" for flag -test.count: parse error"},
        FailureCase{{"-test.count", "-1"},
                    "invalid value \"-1\" for flag -test.count: parse error"},
        FailureCase{{"-test.count=18446744073709551616"},
                    "invalid value \"18446744073709551616\" for flag "
                    "-test.count: value out of range"},
        FailureCase{{"-test.parallel=08"},
                    "invalid value \"08\" for flag -test.parallel: parse error"},
        FailureCase{{"-test.benchtime=0s"},
                    "invalid value \"0s\" for flag -test.benchtime: invalid duration"},
        FailureCase{{"-test.benchtime=0"},
                    "invalid value \"0\" for flag -test.benchtime: invalid duration"},
        FailureCase{{"-test.benchtime=5"},
                    "invalid value \"5\" for flag -test.benchtime: invalid duration"},
        FailureCase{{"-test.benchtime=0x"},
                    "invalid value \"0x\" for flag -test.benchtime: invalid count"},
        FailureCase{{"-test.benchtime=-3x"},
                    "invalid value \"-3x\" for flag -test.benchtime: invalid count"},
        FailureCase{{"-test.fuzztime=0s"},
                    "invalid value \"0s\" for flag -test.fuzztime: invalid duration"},
        FailureCase{{"-test.timeout=5"}, "invalid value \"5\" for flag -test.timeout: parse error"},
        // The first failure ends parsing, before later arguments are looked at.
        FailureCase{{"-test.count=x", "-bogus"},
                    "invalid value \"x\" for flag -test.count: parse error"}),
    testsupport::CaseNames([](const FailureCase& c) {
      // The row is named after its full command line, with the arguments joined by single blanks.
      std::string joined;
      for (const std::string& arg : c.args) joined += (joined.empty() ? "" : " ") + arg;
      return testsupport::NamePiece(joined);
    }));

// Help is not an error: the text is the usage listing with no message before it. A value after "="
// is ignored, and parsing ends at the request, so the unknown -bogus behind it goes unreported.
TEST(ParseHelpTest, HelpRequestsGiveUsageAndStatus0) {
  for (const Args& args : {Args{"-h"}, Args{"-help"}, Args{"--h"}, Args{"-help=1"},
                           Args{"--help=whatever"}, Args{"-test.v", "-h", "-bogus"}}) {
    const ParseOutcome outcome = Parse(args);
    ASSERT_FALSE(outcome.options.has_value()) << args[0];
    EXPECT_EQ(outcome.exit_status, 0) << args[0];
    EXPECT_EQ(outcome.error_text, UsageText("prog", kProcessorLimit)) << args[0];
  }
}

// Parses `args`, which must succeed.
RunOptions Parsed(const Args& args, Args* leftover = nullptr) {
  // These checks are EXPECT because gtest's ASSERT can't be used in a function that returns a
  // value. After a failed parse the caller therefore goes on with default options, and its own
  // checks may fail as well.
  ParseOutcome outcome = Parse(args);
  EXPECT_TRUE(outcome.options.has_value()) << outcome.error_text;
  EXPECT_TRUE(outcome.error_text.empty());
  // Replaces the old content, so one vector can serve several calls in a test. A call without the
  // pointer leaves it as it was.
  if (leftover != nullptr) *leftover = outcome.leftover;
  return outcome.options.value_or(RunOptions{});
}

TEST(ParseOptionsTest, NoArgumentsGiveTheDefaults) {
  // Starts out filled, so that finding it empty proves the parser's leftover was copied over it.
  Args leftover{"sentinel"};
  const RunOptions options = Parsed({}, &leftover);
  EXPECT_TRUE(leftover.empty());
  // The default is the limit handed to the parser, not a constant of its own.
  EXPECT_EQ(options.parallel, kProcessorLimit);
  EXPECT_EQ(options.count, 1u);
  EXPECT_EQ(options.shuffle, "off");
  EXPECT_EQ(options.verbosity, Verbosity::kQuiet);
  // Durations are in nanoseconds: 1 s here and 60 s below.
  EXPECT_EQ(options.benchtime.duration_ns, 1'000'000'000);
  EXPECT_EQ(options.fuzzminimizetime.duration_ns, 60'000'000'000);
  EXPECT_EQ(options.blockprofilerate, 1);
  EXPECT_EQ(options.mutexprofilefraction, 1);
}

TEST(ParseOptionsTest, VerbosityForms) {
  EXPECT_EQ(Parsed({"-test.v"}).verbosity, Verbosity::kVerbose);
  EXPECT_EQ(Parsed({"--test.v"}).verbosity, Verbosity::kVerbose);
  EXPECT_EQ(Parsed({"-test.v=true"}).verbosity, Verbosity::kVerbose);
  EXPECT_EQ(Parsed({"-test.v=test2json"}).verbosity, Verbosity::kFramed);
  // The last occurrence wins, even when it lowers the level again.
  EXPECT_EQ(Parsed({"-test.v=test2json", "-test.v=false"}).verbosity, Verbosity::kQuiet);
  Args leftover;
  // A flag never takes the next argument: test2json is a plain word and ends
  // the options.
  EXPECT_EQ(Parsed({"-test.v", "test2json", "-test.short"}, &leftover).verbosity,
            Verbosity::kVerbose);
  EXPECT_EQ(leftover, (Args{"test2json", "-test.short"}));
}

// Options end at "--", which is dropped, or at the first argument that is not an option, which is
// kept. Everything behind that point is handed over unread, even if it looks like an option.
TEST(ParseOptionsTest, WhereTheOptionsEnd) {
  Args leftover;
  RunOptions options = Parsed({"-test.v", "--", "-test.short"}, &leftover);
  EXPECT_TRUE(options.verbose());
  EXPECT_FALSE(options.short_mode);
  EXPECT_EQ(leftover, Args{"-test.short"});

  // A flag takes a value only after "=". Here "false" is a plain word, so short mode stays on and
  // -test.v is never parsed.
  options = Parsed({"-test.short", "false", "-test.v"}, &leftover);
  EXPECT_TRUE(options.short_mode);
  EXPECT_FALSE(options.verbose());
  EXPECT_EQ(leftover, (Args{"false", "-test.v"}));

  options = Parsed({"foo", "-test.v"}, &leftover);
  EXPECT_FALSE(options.verbose());
  EXPECT_EQ(leftover, (Args{"foo", "-test.v"}));

  // A single dash is a plain word, not a syntax error, and stays in the leftover.
  options = Parsed({"-test.failfast", "-", "-test.v"}, &leftover);
  EXPECT_TRUE(options.failfast);
  EXPECT_EQ(leftover, (Args{"-", "-test.v"}));

  // An empty argument also ends the options and is kept.
  options = Parsed({"", "-test.v"}, &leftover);
  EXPECT_EQ(leftover, (Args{"", "-test.v"}));

  // Only the first "--" is dropped; the second belongs to the leftover.
  options = Parsed({"--", "--"}, &leftover);
  EXPECT_EQ(leftover, Args{"--"});
}

TEST(ParseOptionsTest, ValuesFromTheNextArgumentOrAfterEquals) {
  Args leftover;
  // An option that needs a value takes the next argument whatever it looks like, so -test.v
  // becomes the pattern and does not switch on verbose output.
  RunOptions options = Parsed({"-test.run", "-test.v"}, &leftover);
  EXPECT_EQ(options.run, "-test.v");
  EXPECT_FALSE(options.verbose());
  EXPECT_TRUE(leftover.empty());

  // The split is at the first "=", which leaves "a=b" whole. Nothing after "=" is an empty value,
  // not a missing one, so -test.skip= parses.
  options = Parsed({"--test.bench", "Insert", "-test.run=a=b", "-test.skip="});
  EXPECT_EQ(options.bench, "Insert");
  EXPECT_EQ(options.run, "a=b");
  EXPECT_EQ(options.skip, "");

  // A repeated option replaces the earlier value; the two are not joined.
  options = Parsed({"-test.run=Retention", "-test.run=Order"});
  EXPECT_EQ(options.run, "Order");

  // Number options follow the base rules: hexadecimal 10 is 16, octal 010 is 8, and -0b1_0 is -2.
  options = Parsed({"-test.count=0x10", "-test.parallel=010", "-test.memprofilerate=-0b1_0"});
  EXPECT_EQ(options.count, 16u);
  EXPECT_EQ(options.parallel, 8);
  EXPECT_EQ(options.memprofilerate, -2);

  // Giving a count also clears the default duration of 1 s, so at most one of the two fields is
  // set. The timeout may be negative, and its "-1s" is read as a value despite the dash.
  options = Parsed({"-test.benchtime=100x", "-test.timeout", "-1s", "-test.fuzzminimizetime=0"});
  EXPECT_EQ(options.benchtime.count, 100);
  EXPECT_EQ(options.benchtime.duration_ns, 0);
  EXPECT_EQ(options.timeout_ns, -1'000'000'000);
  EXPECT_EQ(options.fuzzminimizetime.duration_ns, 0);
  EXPECT_EQ(options.fuzzminimizetime.count, 0);

  // The zero rule stays with the option on later occurrences.
  options = Parsed({"-test.fuzzminimizetime=5s", "-test.fuzzminimizetime=0x"});
  EXPECT_EQ(options.fuzzminimizetime.duration_ns, 0);
  // For -test.benchtime zero stays forbidden, so the second occurrence fails the whole parse
  // although the first was good.
  EXPECT_FALSE(Parse({"-test.benchtime=5s", "-test.benchtime=0x"}).options.has_value());

  // The timeout may be zero, unlike -test.benchtime. The values of -test.shuffle and -test.cpu are
  // kept as text.
  options = Parsed({"-test.timeout=0", "-test.shuffle", "42", "-test.cpu=1,2", "-test.list=."});
  EXPECT_EQ(options.timeout_ns, 0);
  EXPECT_EQ(options.shuffle, "42");
  EXPECT_EQ(options.cpu, "1,2");
  EXPECT_EQ(options.list, ".");

  // The closing -test.short=false undoes the bare -test.short at the front, while the flags
  // between them keep their values.
  options = Parsed({"-test.short", "-test.failfast=1", "-test.benchmem=T", "-test.fullpath=True",
                    "-test.paniconexit0", "-test.fuzzworker=t", "-test.short=false"});
  EXPECT_FALSE(options.short_mode);
  EXPECT_TRUE(options.failfast);
  EXPECT_TRUE(options.benchmem);
  EXPECT_TRUE(options.fullpath);
  EXPECT_TRUE(options.paniconexit0);
  EXPECT_TRUE(options.fuzzworker);
}

// No two options get the same value, so a value stored in the wrong field shows up in the checks.
TEST(ParseOptionsTest, EveryOptionIsAcceptedWithTwoDashesAndAValue) {
  const Args args = {"--test.outputdir=d",
                     "--test.coverprofile=c",
                     "--test.gocoverdir=g",
                     "--test.memprofile=m",
                     "--test.cpuprofile=p",
                     "--test.blockprofile=b",
                     "--test.blockprofilerate=3",
                     "--test.mutexprofile=x",
                     "--test.mutexprofilefraction=4",
                     "--test.trace=t",
                     "--test.testlogfile=l",
                     "--test.fuzz=F",
                     "--test.fuzztime=10x",
                     "--test.fuzzcachedir=z"};
  const RunOptions options = Parsed(args);
  EXPECT_EQ(options.outputdir, "d");
  EXPECT_EQ(options.coverprofile, "c");
  EXPECT_EQ(options.gocoverdir, "g");
  EXPECT_EQ(options.memprofile, "m");
  EXPECT_EQ(options.cpuprofile, "p");
  EXPECT_EQ(options.blockprofile, "b");
  EXPECT_EQ(options.blockprofilerate, 3);
  EXPECT_EQ(options.mutexprofile, "x");
  EXPECT_EQ(options.mutexprofilefraction, 4);
  EXPECT_EQ(options.trace, "t");
  EXPECT_EQ(options.testlogfile, "l");
  EXPECT_EQ(options.fuzz, "F");
  EXPECT_EQ(options.fuzztime.count, 10);
  EXPECT_EQ(options.fuzzcachedir, "z");
}

// No argument vector may crash the parser or break its contract.
TEST(ParseOptionsRobustnessTest, RandomArgumentVectorsKeepTheContract) {
  // Fragments are glued together without separators: "-", "test.", "count" and "=" give
  // "-test.count=". Some are bytes that are not valid UTF-8 on their own. The NUL piece needs the
  // constructor with a length, since a plain literal would end at the NUL and give an empty
  // string.
  const std::vector<std::string> pieces = {"-",
                                           "--",
                                           "---",
                                           "=",
                                           "test.",
                                           "v",
                                           "count",
                                           "run",
                                           "benchtime",
                                           "shuffle",
                                           "h",
                                           "help",
                                           "x",
                                           "0",
                                           "1",
                                           "0x",
                                           "_",
                                           ".",
                                           "s",
                                           "ms",
                                           "\xb5",
                                           "\xce\xbc",
                                           "\xff",
                                           " ",
                                           "\t",
                                           "true",
                                           "test2json",
                                           "-test.v",
                                           "-test.count",
                                           "--test.run",
                                           "-test.benchtime=",
                                           "(",
                                           "|",
                                           "/",
                                           std::string("\0", 1),
                                           "99999999999999999999",
                                           "-1"};
  std::mt19937_64 engine(12345);  // a fixed seed: every run tries the same vectors
  const std::string usage = UsageText("prog", kProcessorLimit);
  for (int round = 0; round < 20000; ++round) {
    // Up to four arguments of up to four pieces each, so empty vectors and empty arguments can
    // occur. Plain remainders are used because the standard fixes the engine's output but not that
    // of its distributions, which may differ between libraries.
    Args args(engine() % 5);
    for (std::string& arg : args) {
      const std::size_t parts = engine() % 5;
      for (std::size_t p = 0; p < parts; ++p) arg += pieces[engine() % pieces.size()];
    }
    const ParseOutcome outcome = Parse(args);
    if (outcome.options) {
      EXPECT_EQ(outcome.exit_status, 0);
      EXPECT_TRUE(outcome.error_text.empty());
      // Must be an ASSERT: with a longer leftover, the iterator computed below would lie before
      // the start of args.
      ASSERT_LE(outcome.leftover.size(), args.size());
      // The leftover has to be the unchanged tail of the input, with nothing reordered, altered or
      // skipped.
      EXPECT_TRUE(std::equal(outcome.leftover.begin(), outcome.leftover.end(),
                             args.end() - static_cast<std::ptrdiff_t>(outcome.leftover.size())));
    } else {
      // Without options there are two legal endings, help with 0 and failure with 2.
      ASSERT_TRUE(outcome.exit_status == 0 || outcome.exit_status == 2);
      // Must stop the test when the text is too short, because the unsigned subtraction below
      // would wrap and substr would throw.
      ASSERT_GE(outcome.error_text.size(), usage.size());
      // Only the end of the text is compared, as the message before the listing differs from
      // vector to vector and is absent for help.
      EXPECT_EQ(outcome.error_text.substr(outcome.error_text.size() - usage.size()), usage);
    }
  }
}

}  // namespace
}  // namespace runner
