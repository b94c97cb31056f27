/*
 * Drives the checks that run once the options are parsed, using a fixture that holds the options,
 * the tables, two text sinks and the processor list. A test changes options_, calls Check() and
 * compares the status, the sinks and, where it matters, the table order. An empty result lets the
 * run go on; a number is the exit status. Several options are set at once to pin the order of the
 * checks: -parallel, fuzz cache directory, listing, shuffle, processor list, coverage. A separate
 * parameterized suite covers the listing by itself.
 */
#include "runner/cli/post_parse_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/cli/option_table.h"
#include "runner/cli/usage.h"
#include "runner/select/list_names.h"
#include "tests/support/case_names.h"

namespace runner {
namespace {

constexpr int kProcessorLimit = 8;
// A fixed clock reading makes the seed that -test.shuffle takes from the time under "on"
// predictable.
constexpr std::int64_t kNow = 1'700'000'000'000'000'007;

// The lab's tables; the functions are never called by the checks.
class PostParseChecksTest : public testing::Test {
 protected:
  std::vector<TestEntry> tests_ = {{"TestIterationOrder", nullptr}, {"TestMapRetention", nullptr}};
  std::vector<BenchEntry> benchmarks_ = {{"BenchmarkClear", nullptr},
                                         {"BenchmarkDeleteLoop", nullptr},
                                         {"BenchmarkInsertNoPresize", nullptr},
                                         {"BenchmarkInsertPresize", nullptr},
                                         {"BenchmarkLookup", nullptr}};
  std::vector<FuzzTarget> fuzz_targets_;
  std::vector<Example> examples_;
  RunOptions options_ = DefaultRunOptions(kProcessorLimit);
  StringSink out_;
  StringSink err_;
  std::vector<std::int64_t> processor_list_;

  // Runs the checks on the fixture's current state. A shuffle shows up in the fixture's own
  // vectors, so names must be read after the call. Tests that call this more than once clear err_
  // in between, so that each comparison sees one call's message.
  std::optional<int> Check() {
    return RunPostParseChecks(options_, Tables{tests_, benchmarks_, fuzz_targets_, examples_}, out_,
                              err_, "prog", kProcessorLimit, kNow, &processor_list_);
  }

  std::vector<std::string> TestNames() const {
    std::vector<std::string> names;
    for (const TestEntry& entry : tests_) names.push_back(entry.name);
    return names;
  }
  std::vector<std::string> BenchNames() const {
    std::vector<std::string> names;
    for (const BenchEntry& entry : benchmarks_) names.push_back(entry.name);
    return names;
  }
};

const std::string kAllNames =
    "TestIterationOrder\nTestMapRetention\nBenchmarkClear\nBenchmarkDeleteLoop"
    "\n"
    "BenchmarkInsertNoPresize\nBenchmarkInsertPresize\nBenchmarkLookup\n";

TEST_F(PostParseChecksTest, DefaultsGoOnWithTheProcessorLimitAndTableOrder) {
  EXPECT_EQ(Check(), std::nullopt);
  EXPECT_EQ(processor_list_, std::vector<std::int64_t>{kProcessorLimit});
  EXPECT_EQ(out_.text(), "");
  EXPECT_EQ(err_.text(), "");
  EXPECT_EQ(TestNames(), (std::vector<std::string>{"TestIterationOrder", "TestMapRetention"}));
}

// All three options would have an effect here: parallel is out of range, a listing is asked for,
// and fuzz lacks its cache directory. One message and an empty out_ show that the first check
// stops the rest.
TEST_F(PostParseChecksTest, ParallelBelowOneComesFirstWithTheUsageListing) {
  options_.parallel = 0;
  options_.list = ".";
  options_.fuzz = "X";
  EXPECT_EQ(Check(), 2);
  EXPECT_EQ(err_.text(), "testing: -parallel can only be given a positive integer\n" +
                             UsageText("prog", kProcessorLimit));
  EXPECT_EQ(out_.text(), "");
}

TEST_F(PostParseChecksTest, FuzzNeedsTheCacheDirectory) {
  options_.fuzz = "X";
  options_.list = ".";
  EXPECT_EQ(Check(), 2);
  EXPECT_EQ(err_.text(), "testing: -test.fuzzcachedir must be set if -test.fuzz is set\n" +
                             UsageText("prog", kProcessorLimit));
  EXPECT_EQ(out_.text(), "");

  // The list pattern has to go as well: with it the second call would print names and return 0
  // instead of letting the run go on.
  err_.Clear();
  options_.fuzzcachedir = "cache";
  options_.list.clear();
  EXPECT_EQ(Check(), std::nullopt);
  EXPECT_EQ(err_.text(), "");
}

// Each later option would leave a trace if it were looked at: the skip would drop
// TestIterationOrder, the shuffle would print its seed, and the cpu and coverprofile values are
// refused in the tests below. The added rows also pin the output order: tests, benchmarks, fuzz
// targets, examples.
TEST_F(PostParseChecksTest, ListingIgnoresSkipShuffleAndLaterChecks) {
  options_.list = ".";
  options_.skip = "Order";
  options_.shuffle = "on";
  options_.cpu = "0";
  options_.coverprofile = "c.out";
  fuzz_targets_.push_back({"FuzzKeys", nullptr});
  examples_.push_back({"ExampleWalk", nullptr, "", false});
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(out_.text(), kAllNames + "FuzzKeys\nExampleWalk\n");
  EXPECT_EQ(err_.text(), "");
  EXPECT_EQ(TestNames(), (std::vector<std::string>{"TestIterationOrder", "TestMapRetention"}));
}

struct ListingCase {
  std::string pattern;
  std::string out;
};

class ListNamesTest : public testing::TestWithParam<ListingCase> {};

TEST_P(ListNamesTest, ListsMatchingNamesInTableOrder) {
  const std::vector<TestEntry> tests = {{"TestIterationOrder", nullptr},
                                        {"TestMapRetention", nullptr}};
  const std::vector<BenchEntry> benchmarks = {{"BenchmarkClear", nullptr},
                                              {"BenchmarkDeleteLoop", nullptr},
                                              {"BenchmarkInsertNoPresize", nullptr},
                                              {"BenchmarkInsertPresize", nullptr},
                                              {"BenchmarkLookup", nullptr}};
  StringSink out;
  StringSink err;
  EXPECT_EQ(ListNames(GetParam().pattern, tests, benchmarks, {}, {}, out, err), 0);
  EXPECT_EQ(out.text(), GetParam().out);
  EXPECT_EQ(err.text(), "");
}

// "Order/x" lists nothing because no name contains a slash, although the same text as a run
// pattern selects TestIterationOrder. "^Test.*n$" leaves that name out because it ends in "r". A
// pattern without matches still gives status 0.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ListNamesTest,
    testing::Values(ListingCase{".", kAllNames},
                    ListingCase{"Insert", "BenchmarkInsertNoPresize\nBenchmarkInsertPresize\n"},
                    ListingCase{"Test", "TestIterationOrder\nTestMapRetention\n"},
                    // Taken whole: neither split at "|" or "/" nor rewritten.
                    ListingCase{"Clear|Lookup", "BenchmarkClear\nBenchmarkLookup\n"},
                    ListingCase{"Map Retention", ""}, ListingCase{"Order/x", ""},
                    ListingCase{"^Test.*n$", "TestMapRetention\n"}),
    testsupport::CaseNames([](const ListingCase& c) { return testsupport::NamePiece(c.pattern); }));

TEST_F(PostParseChecksTest, BadListPatternGivesStatus1) {
  options_.list = "(";
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(err_.text(),
            "testing: invalid regexp in -test.list (\"(\"): error "
            "parsing regexp: missing closing "
            "): `(`\n");
  EXPECT_EQ(out_.text(), "");

  err_.Clear();
  // The byte 0xff is not valid UTF-8. The message carries it twice: escaped inside the quotes, and
  // as the raw byte between the backquotes.
  options_.list = "a\xff";
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(err_.text(),
            "testing: invalid regexp in -test.list (\"a\\xff\"): "
            "error parsing regexp: invalid "
            "UTF-8: `a\xff`\n");
}

// Seed 42 leaves the two tests in place and puts the benchmarks in the order 4, 3, 0, 2, 1 of
// their old indexes, which is what one generator gives when it shuffles the tests first.
TEST_F(PostParseChecksTest, ShuffleWithASeedPrintsItAndReordersBothTables) {
  options_.shuffle = "42";
  EXPECT_EQ(Check(), std::nullopt);
  EXPECT_EQ(out_.text(), "-test.shuffle 42\n");
  EXPECT_EQ(err_.text(), "");
  EXPECT_EQ(TestNames(), (std::vector<std::string>{"TestIterationOrder", "TestMapRetention"}));
  EXPECT_EQ(BenchNames(),
            (std::vector<std::string>{"BenchmarkLookup", "BenchmarkInsertPresize", "BenchmarkClear",
                                      "BenchmarkInsertNoPresize", "BenchmarkDeleteLoop"}));
}

TEST_F(PostParseChecksTest, ShuffleOnSeedsWithTheClock) {
  options_.shuffle = "on";
  EXPECT_EQ(Check(), std::nullopt);
  EXPECT_EQ(out_.text(), "-test.shuffle 1700000000000000007\n");
}

TEST_F(PostParseChecksTest, BadShuffleValueGivesStatus2WithoutUsage) {
  // The words are matched exactly, so "On" is read as a number and fails, as the empty text does.
  // No seed line is printed, since there is no seed.
  for (const std::string value : {"On", ""}) {
    err_.Clear();
    options_.shuffle = value;
    EXPECT_EQ(Check(), 2) << value;
    EXPECT_EQ(err_.text(),
              "testing: -shuffle should be \"off\", \"on\", or a valid integer: "
              "parsing \"" +
                  value + "\": invalid syntax\n");
    EXPECT_EQ(out_.text(), "");
  }
}

// Four pieces give three entries: the empty one is dropped, " 1 " is trimmed, and the repeated 1
// stays in its place.
TEST_F(PostParseChecksTest, ProcessorListIsHandedBack) {
  options_.cpu = "1,,2, 1 ";
  EXPECT_EQ(Check(), std::nullopt);
  EXPECT_EQ(processor_list_, (std::vector<std::int64_t>{1, 2, 1}));
}

// The shuffle line is already out when "x" is refused, because the processor list is read after
// the shuffle. The coverage option is not reached; it would have given status 2.
TEST_F(PostParseChecksTest, BadProcessorEntryGivesStatus1AfterTheShuffleLine) {
  options_.cpu = "2,x";
  options_.shuffle = "0";
  options_.coverprofile = "c.out";
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(err_.text(), "testing: invalid value \"x\" for -test.cpu\n");
  EXPECT_EQ(out_.text(), "-test.shuffle 0\n");
}

// With both options set, only -test.coverprofile is reported; clearing it lets the check get as
// far as -test.gocoverdir.
TEST_F(PostParseChecksTest, CoverageOptionsAreRejected) {
  options_.coverprofile = "c.out";
  options_.gocoverdir = "dir";
  EXPECT_EQ(Check(), 2);
  EXPECT_EQ(err_.text(),
            "testing: cannot use -test.coverprofile because test "
            "binary was not built with "
            "coverage enabled\n");

  err_.Clear();
  options_.coverprofile.clear();
  EXPECT_EQ(Check(), 2);
  EXPECT_EQ(err_.text(),
            "testing: cannot use -test.gocoverdir because test "
            "binary was not built with coverage "
            "enabled\n");
  EXPECT_EQ(out_.text(), "");
}

}  // namespace
}  // namespace runner
