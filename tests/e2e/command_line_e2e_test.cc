// The lab's command line seen from outside: every parse failure and every
// check after parsing with its exact message, usage listing and status; the
// listing mode; and which tests and benchmarks each selection runs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

// The usage listing opens with this same path, so tests that expect the listing build its first
// line from KORVID_LAB_PATH too.
ProcessResult RunLab(const std::vector<std::string>& args) {
  return RunProcess(KORVID_LAB_PATH, args);
}

// The usage listing as "-h" prints it; every parse failure repeats it.
const std::string& UsageListing() {
  // The lab runs once, on the first call, and later calls reuse the text. It is captured rather
  // than read from the golden copy because the default shown for -test.parallel depends on the
  // machine's processors.
  static const std::string usage = RunLab({"-h"}).err;
  return usage;
}

TEST(Help, EveryFormPrintsTheListingAndRunsNothing) {
  // rfind with position 0 tests for a prefix. Checking this first matters because the comparisons
  // below would also hold if the listing were empty on both sides.
  ASSERT_EQ(UsageListing().rfind(std::string("Usage of ") + KORVID_LAB_PATH + ":\n", 0), 0u)
      << UsageListing();
  // A value given to the help option makes no difference: "-h=false" still prints the listing. The
  // -test.v behind it would put "=== RUN" lines on stdout if tests were started.
  for (const char* help : {"-h", "--h", "-help", "--help", "-help=1", "-h=false"}) {
    const ProcessResult r = RunLab({help, "-test.v"});
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_EQ(r.out, "") << help;
    EXPECT_EQ(r.err, UsageListing()) << help;
  }
}

// The listing as a user sees it, held against its golden copy: run on one
// processor, so that -test.parallel's default is 1 on every machine.
TEST(Help, ListingMatchesTheGoldenCopyByteForByte) {
  // The macro has to expand to a string literal, since it is joined to the path by literal
  // concatenation. The golden file leaves out the "Usage of" line, which contains the path of the
  // binary and so differs between builds.
  std::ifstream in(KORVID_SOURCE_DIR "/tests/runner/cli/usage_listing.golden");
  std::stringstream golden;
  golden << in.rdbuf();
  // An unreadable file leaves the text empty, and the test stops here instead of reporting a long
  // mismatch.
  ASSERT_FALSE(golden.str().empty());
  const ProcessResult r = RunProcess("/usr/bin/taskset", {"-c", "0", KORVID_LAB_PATH, "-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string("Usage of ") + KORVID_LAB_PATH + ":\n" + golden.str());
}

struct FailureCase {
  const char* label;
  std::vector<std::string> args;
  // 2 or 1, and not tied to the usage listing: a bad -test.shuffle ends with 2 and prints no
  // listing.
  int status;
  std::string message;  // the first line of stderr, without its newline
  // True for the parse failures and also for some checks made after parsing, such as
  // -test.parallel=0 and a missing fuzz cache directory.
  bool usage_follows;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class Failure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failure, EndsWithItsMessageAndStatusBeforeAnyTest) {
  const FailureCase& c = GetParam();
  const ProcessResult r = RunLab(c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, "");
  // The whole of stderr is compared, so a second message or a listing where none belongs fails the
  // case.
  EXPECT_EQ(r.err, c.message + "\n" + (c.usage_follows ? UsageListing() : ""));
}

// Some values sit on an edge. 18446744073709551616 is 2^64, one more than 64 unsigned bits hold,
// so it is "out of range" and not a parse error. "08" fails because the leading 0 makes it octal,
// which has no digit 8. For -test.benchtime a trailing x selects a count, so "0x" is an invalid
// count while "5", with no unit, is an invalid duration. Elements and alternations are numbered
// from 0: "a|(" fails at alternation 1. parallel_zero_beats_listing fixes the order of the checks,
// with -test.parallel looked at before names are listed.
INSTANTIATE_TEST_SUITE_P(
    ParseAndChecks, Failure,
    ::testing::Values(
        FailureCase{"three_dashes", {"---test.v"}, 2, "bad flag syntax: ---test.v", true},
        FailureCase{"dash_equals", {"-=x"}, 2, "bad flag syntax: -=x", true},
        FailureCase{"undefined", {"-x"}, 2, "flag provided but not defined: -x", true},
        FailureCase{
            "short_v_is_not_an_option", {"-v"}, 2, "flag provided but not defined: -v", true},
        FailureCase{"short_run_is_not_an_option",
                    {"-run=Map"},
                    2,
                    "flag provided but not defined: -run",
                    true},
        FailureCase{"missing_value",
                    {"-test.v", "-test.count"},
                    2,
                    "flag needs an argument: -test.count",
                    true},
        FailureCase{"verbosity_one",
                    {"-test.v=1"},
                    2,
                    "invalid boolean value \"1\" for -test.v: invalid flag -test.v=1",
                    true},
        FailureCase{"bad_flag",
                    {"-test.short=maybe"},
                    2,
                    "invalid boolean value \"maybe\" for -test.short: parse error",
                    true},
        FailureCase{"count_word",
                    {"-test.count=abc"},
                    2,
                    "invalid value \"abc\" for flag -test.count: parse error",
                    true},
        FailureCase{"count_negative",
                    {"-test.count=-1"},
                    2,
                    "invalid value \"-1\" for flag -test.count: parse error",
                    true},
        FailureCase{
            "count_too_large",
            {"-test.count=18446744073709551616"},
            2,
            "invalid value \"18446744073709551616\" for flag -test.count: value out of range",
            true},
        FailureCase{"octal_with_eight",
                    {"-test.parallel=08"},
                    2,
                    "invalid value \"08\" for flag -test.parallel: parse error",
                    true},
        FailureCase{"benchtime_zero",
                    {"-test.benchtime=0s"},
                    2,
                    "invalid value \"0s\" for flag -test.benchtime: invalid duration",
                    true},
        FailureCase{"benchtime_bare_number",
                    {"-test.benchtime=5"},
                    2,
                    "invalid value \"5\" for flag -test.benchtime: invalid duration",
                    true},
        FailureCase{"benchtime_zero_count",
                    {"-test.benchtime=0x"},
                    2,
                    "invalid value \"0x\" for flag -test.benchtime: invalid count",
                    true},
        FailureCase{"benchtime_negative_count",
                    {"-test.benchtime=-3x"},
                    2,
                    "invalid value \"-3x\" for flag -test.benchtime: invalid count",
                    true},
        FailureCase{"parallel_zero",
                    {"-test.parallel=0"},
                    2,
                    "testing: -parallel can only be given a positive integer",
                    true},
        FailureCase{"parallel_zero_beats_listing",
                    {"-test.list=.", "-test.parallel=0"},
                    2,
                    "testing: -parallel can only be given a positive integer",
                    true},
        FailureCase{"fuzz_without_cache",
                    {"-test.fuzz=X"},
                    2,
                    "testing: -test.fuzzcachedir must be set if -test.fuzz is set",
                    true},
        FailureCase{"bad_list_pattern",
                    {"-test.list=("},
                    1,
                    "testing: invalid regexp in -test.list (\"(\"): error parsing regexp: missing "
                    "closing ): `(`",
                    false},
        FailureCase{
            "shuffle_capitalised",
            {"-test.shuffle=On"},
            2,
            "testing: -shuffle should be \"off\", \"on\", or a valid integer: parsing \"On\": "
            "invalid syntax",
            false},
        FailureCase{
            "shuffle_empty",
            {"-test.shuffle="},
            2,
            "testing: -shuffle should be \"off\", \"on\", or a valid integer: parsing \"\": "
            "invalid syntax",
            false},
        FailureCase{
            "cpu_zero", {"-test.cpu=0"}, 1, "testing: invalid value \"0\" for -test.cpu", false},
        FailureCase{
            "cpu_word", {"-test.cpu=2,x"}, 1, "testing: invalid value \"x\" for -test.cpu", false},
        FailureCase{"coverprofile",
                    {"-test.coverprofile=c.out"},
                    2,
                    "testing: cannot use -test.coverprofile because test binary was not built with "
                    "coverage enabled",
                    false},
        FailureCase{"gocoverdir",
                    {"-test.gocoverdir=d"},
                    2,
                    "testing: cannot use -test.gocoverdir because test binary was not built with "
                    "coverage enabled",
                    false},
        FailureCase{"bad_run_element",
                    {"-test.run=("},
                    1,
                    "testing: invalid regexp for element 0 of -test.run (\"(\"): error parsing "
                    "regexp: missing closing ): `(`",
                    false},
        FailureCase{"bad_run_alternation",
                    {"-test.run=a|("},
                    1,
                    "testing: invalid regexp for alternation 1 of element 0 of -test.run (\"(\"): "
                    "error parsing regexp: missing closing ): `(`",
                    false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// A bad benchmark pattern is found when the benchmark phase starts, after
// the tests have run and reported.
TEST(Failure, BadBenchPatternComesAfterTheTestReport) {
  // Stdout stays empty because passing tests print nothing without -test.v and the process ends
  // before the closing PASS line. The tests having run therefore leaves no trace in this output.
  const ProcessResult r = RunLab({"-test.bench=("});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "testing: invalid regexp for element 0 of -test.bench (\"(\"): error parsing regexp: "
            "missing closing ): `(`\n");
}

// ---------------------------------------------------------------------------
// Listing mode.

struct ListCase {
  const char* label;
  std::vector<std::string> args;
  // The complete stdout: one name per line, with no PASS line after them.
  std::string out;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }

class Listing : public ::testing::TestWithParam<ListCase> {};

TEST_P(Listing, PrintsMatchingNamesInTableOrderAndRunsNothing) {
  const ListCase& c = GetParam();
  const ProcessResult r = RunLab(c.args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, "");
}

// Tests come before benchmarks, and both groups are in alphabetical order. A new test or benchmark
// in the lab has to be added here at its place.
const std::string kAllNames =
    "TestIterationOrder\nTestMapRetention\nBenchmarkClear\nBenchmarkDeleteLoop\n"
    "BenchmarkInsertNoPresize\nBenchmarkInsertPresize\nBenchmarkLookup\n";

// Patterns match anywhere in a name, so "Insert" finds two benchmarks. -test.skip does not narrow
// a listing, and -test.shuffle=on neither reorders it nor prints a seed line before it.
INSTANTIATE_TEST_SUITE_P(
    Lab, Listing,
    ::testing::Values(
        ListCase{"everything", {"-test.list=."}, kAllNames},
        ListCase{
            "inserts", {"-test.list=Insert"}, "BenchmarkInsertNoPresize\nBenchmarkInsertPresize\n"},
        ListCase{"tests", {"-test.list=Test"}, "TestIterationOrder\nTestMapRetention\n"},
        ListCase{
            "skip_is_ignored", {"-test.list=Order", "-test.skip=Order"}, "TestIterationOrder\n"},
        ListCase{"no_shuffle", {"-test.list=.", "-test.shuffle=on"}, kAllNames},
        ListCase{"space_is_not_rewritten", {"-test.list=Map Retention"}, ""}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// ---------------------------------------------------------------------------
// What a command line runs: the tests started and the benchmarks measured,
// read from a verbose report with one processor.

struct Ran {
  // Names in the order they were started; a test that runs twice is listed twice.
  std::vector<std::string> tests;
  std::vector<std::string> benchmarks;
  // Compares the vectors element by element, so order and repeats count, not just which names
  // occur. EXPECT_EQ needs this operator.
  bool operator==(const Ran&) const = default;
};

// Lets a failed comparison show both name lists in readable form instead of raw bytes.
void PrintTo(const Ran& ran, std::ostream* os) {
  *os << "tests:";
  for (const auto& name : ran.tests) *os << ' ' << name;
  *os << " benchmarks:";
  for (const auto& name : ran.benchmarks) *os << ' ' << name;
}

// Reads the report line by line and sorts the names into the two lists. Lines that fit neither
// form, such as results and PASS, are passed over.
Ran RanIn(const std::string& out) {
  Ran ran;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // The prefix "=== RUN   " is 10 characters long, three of them trailing spaces, so substr(10)
    // leaves the bare name.
    if (line.rfind("=== RUN   ", 0) == 0) ran.tests.push_back(line.substr(10));
    const std::size_t tab = line.find('\t');
    // A measured benchmark's line has tabs between its columns. A line with just the name has none
    // and is not counted as a measurement.
    if (line.rfind("Benchmark", 0) == 0 && tab != std::string::npos) {
      // Cuts at the first blank or tab, which drops the padding behind the name. A processor
      // suffix would stay: "BenchmarkLookup-4   \t" gives "BenchmarkLookup-4".
      ran.benchmarks.push_back(line.substr(0, line.find_first_of(" \t")));
    }
  }
  return ran;
}

struct SelectionCase {
  const char* label;
  std::vector<std::string> args;
  Ran ran;
  // The complete stderr: empty, or kNoTests where nothing was run.
  std::string err;
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.label; }

class Selection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, RunsExactlyTheSelectedNames) {
  const SelectionCase& c = GetParam();
  // -test.v is needed for the "=== RUN" lines that RanIn reads. One processor means one pass and
  // names without a suffix, and 1x keeps a benchmark to a single iteration.
  std::vector<std::string> args = {"-test.v", "-test.cpu=1", "-test.benchtime=1x"};
  // The case's options go last. As the last occurrence of an option wins, a case can also override
  // one of the three above.
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ProcessResult r = RunLab(args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(RanIn(r.out), c.ran) << r.out;
  EXPECT_EQ(r.err, c.err);
}

const std::vector<std::string> kBothTests = {"TestIterationOrder", "TestMapRetention"};
// Goes to stderr while the status stays 0, so a pattern that matches nothing is a warning and not
// a failure.
const std::string kNoTests = "testing: warning: no tests to run\n";

// A pattern is split at slashes into levels. "Order/x" matches TestIterationOrder at the first
// level, which is enough to run it but not enough to skip it, and a benchmark matched that way
// gets no measurement. An empty first level, "/x", matches all names. "Presize" also finds
// BenchmarkInsertNoPresize, while "InsertPresize" does not. benchmarks_only selects no test and
// still expects no warning, because a benchmark ran.
INSTANTIATE_TEST_SUITE_P(
    Lab, Selection,
    ::testing::Values(
        SelectionCase{"no_options", {}, {kBothTests, {}}, ""},
        SelectionCase{"retention", {"-test.run=Retention"}, {{"TestMapRetention"}, {}}, ""},
        SelectionCase{"map", {"-test.run=Map"}, {{"TestMapRetention"}, {}}, ""},
        SelectionCase{"alternatives", {"-test.run=Iteration|Retention"}, {kBothTests, {}}, ""},
        SelectionCase{
            "grouped_alternatives", {"-test.run=(Iteration|Retention)"}, {kBothTests, {}}, ""},
        SelectionCase{"case_sensitive", {"-test.run=retention"}, {}, kNoTests},
        SelectionCase{"anchored", {"-test.run=^TestMap$"}, {}, kNoTests},
        SelectionCase{"space_becomes_underscore", {"-test.run=Map Retention"}, {}, kNoTests},
        SelectionCase{
            "partial_runs_in_full", {"-test.run=Order/x"}, {{"TestIterationOrder"}, {}}, ""},
        SelectionCase{"empty_first_level", {"-test.run=/x"}, {kBothTests, {}}, ""},
        SelectionCase{"skip", {"-test.skip=Order"}, {{"TestMapRetention"}, {}}, ""},
        SelectionCase{"partial_skip_skips_nothing", {"-test.skip=Order/x"}, {kBothTests, {}}, ""},
        SelectionCase{"last_occurrence_wins",
                      {"-test.run=Retention", "-test.run=Order"},
                      {{"TestIterationOrder"}, {}},
                      ""},
        SelectionCase{"bench_insert",
                      {"-test.bench=Insert"},
                      {kBothTests, {"BenchmarkInsertNoPresize", "BenchmarkInsertPresize"}},
                      ""},
        SelectionCase{"bench_presize",
                      {"-test.bench=Presize"},
                      {kBothTests, {"BenchmarkInsertNoPresize", "BenchmarkInsertPresize"}},
                      ""},
        SelectionCase{"bench_insert_presize",
                      {"-test.bench=InsertPresize"},
                      {kBothTests, {"BenchmarkInsertPresize"}},
                      ""},
        SelectionCase{"bench_anchored_end",
                      {"-test.bench=NoPresize$"},
                      {kBothTests, {"BenchmarkInsertNoPresize"}},
                      ""},
        SelectionCase{"bench_two",
                      {"-test.bench=Clear|Lookup"},
                      {kBothTests, {"BenchmarkClear", "BenchmarkLookup"}},
                      ""},
        SelectionCase{"bench_all",
                      {"-test.bench=."},
                      {kBothTests,
                       {"BenchmarkClear", "BenchmarkDeleteLoop", "BenchmarkInsertNoPresize",
                        "BenchmarkInsertPresize", "BenchmarkLookup"}},
                      ""},
        SelectionCase{"benchmarks_only",
                      {"-test.run=^$", "-test.bench=Lookup"},
                      {{}, {"BenchmarkLookup"}},
                      ""},
        SelectionCase{"skip_applies_to_benchmarks",
                      {"-test.skip=Insert", "-test.bench=."},
                      {kBothTests, {"BenchmarkClear", "BenchmarkDeleteLoop", "BenchmarkLookup"}},
                      ""},
        SelectionCase{
            "partial_benchmark_gets_no_runs", {"-test.bench=Clear/x"}, {kBothTests, {}}, ""},
        SelectionCase{"count_zero", {"-test.count=0"}, {}, kNoTests}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// ---------------------------------------------------------------------------
// Where parsing stops, and what the verbosity values give.

struct StopCase {
  const char* label;
  std::vector<std::string> args;
  // False means that the -test.v on the command line, if there is one, was not reached; the run
  // itself still succeeds.
  bool verbose;  // the report has "=== RUN" lines
  bool framed;   // ... and framing bytes
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, ParsingEndsWhereItMust) {
  const StopCase& c = GetParam();
  const ProcessResult r = RunLab(c.args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Comparing with the flag checks both directions: the line must be there when expected and
  // absent when not. The search is not tied to the start of a line, so a framing byte in front
  // does no harm.
  EXPECT_EQ(r.out.find("=== RUN   TestIterationOrder\n") != std::string::npos, c.verbose) << r.out;
  EXPECT_EQ(r.out.find('\x16') != std::string::npos, c.framed) << r.out;
}

// A boolean option takes a value only after "=". In "-test.short false -test.v" the word "false"
// is therefore the first plain argument; it ends the options and -test.v is ignored. In the same
// way "-test.v test2json" is verbose but not framed. Behind "--" the undefined -test.bad goes
// unread, where it would otherwise end the run with status 2.
INSTANTIATE_TEST_SUITE_P(
    Lab, Stops,
    ::testing::Values(
        StopCase{"two_dashes", {"--test.v"}, true, false},
        StopCase{"double_dash_ends_options", {"-test.v", "--", "-test.bad"}, true, false},
        StopCase{"framed", {"-test.v=test2json"}, true, true},
        StopCase{"test2json_as_next_word_ends_options", {"-test.v", "test2json"}, true, false},
        StopCase{"flag_then_word_ends_options", {"-test.short", "false", "-test.v"}, false, false},
        StopCase{"plain_word_first", {"foo", "-test.v"}, false, false},
        StopCase{"lone_dash", {"-", "-test.v"}, false, false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(Stops, RunPatternTakesTheNextArgumentEvenIfItLooksLikeAnOption) {
  // -test.run is not boolean, so it takes the next word whatever it looks like. "-test.v" becomes
  // a pattern that matches no test, and the report is not verbose: just PASS, with the warning on
  // stderr.
  const ProcessResult r = RunLab({"-test.run", "-test.v"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "PASS\n");
  EXPECT_EQ(r.err, kNoTests);
}

// ---------------------------------------------------------------------------
// Checks after parsing that let the run go on, or end it quietly.

TEST(AfterParsing, ShuffleOnPrintsItsSeedFirstAndTheSeedRepeatsTheOrder) {
  const ProcessResult r = RunLab({"-test.v", "-test.shuffle=on"});
  ASSERT_EQ(r.status, 0);
  // Has to stop the test on failure, because the seed is cut out of this first line.
  ASSERT_EQ(r.out.rfind("-test.shuffle ", 0), 0u) << r.out;
  // "-test.shuffle " is 14 characters long, so the seed runs from position 14 up to the newline.
  const std::string seed = r.out.substr(14, r.out.find('\n') - 14);
  const ProcessResult again = RunLab({"-test.v", "-test.shuffle=" + seed});
  EXPECT_EQ(RanIn(again.out), RanIn(r.out));
  // A seed given by hand is printed in the same form as one chosen by "on", so the line can be
  // passed back as typed.
  EXPECT_EQ(again.out.rfind("-test.shuffle " + seed + "\n", 0), 0u) << again.out;
}

TEST(AfterParsing, FuzzWorkerRunsNothingAndPrintsNothing) {
  const ProcessResult r = RunLab({"-test.fuzzworker", "-test.v"});
  EXPECT_EQ(r.status, 0);
  // Not even PASS is printed, unlike in a run that merely selects no test.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(AfterParsing, CpuListSkipsEmptyEntriesAndBlanks) {
  const ProcessResult r = RunLab({"-test.v", "-test.run=Order", "-test.cpu=1,,2", "-test.count=1"});
  EXPECT_EQ(r.status, 0);
  // "1,,2" holds two usable entries, so the test runs twice, once for each processor count. The
  // empty entry neither adds a run nor counts as an invalid value.
  EXPECT_EQ(RanIn(r.out).tests, std::vector<std::string>(2, "TestIterationOrder"));
  const ProcessResult blanks =
      RunLab({"-test.run=^$", "-test.bench=Lookup", "-test.benchtime=1x", "-test.cpu= 4 "});
  EXPECT_EQ(blanks.status, 0);
  // " 4 " is trimmed to 4, which shows as the suffix "-4". The 1 between the tabs is the single
  // iteration asked for with 1x.
  EXPECT_NE(blanks.out.find("\nBenchmarkLookup-4   \t       1\t"), std::string::npos) << blanks.out;
}

// A count beyond the int range names the run as typed, and the limit set is
// the limit read back, so no warning follows.
TEST(AfterParsing, CpuCountAboveTheIntRangeIsKeptAsGiven) {
  // 2147483648 is 2^31, one above the largest 32-bit int. Cut down to an int it would turn
  // negative and show in the suffix.
  const ProcessResult r = RunLab(
      {"-test.run=Order", "-test.bench=Lookup", "-test.benchtime=1x", "-test.cpu=2147483648"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\nBenchmarkLookup-2147483648            \t       1\t"), std::string::npos)
      << r.out;
}

TEST(AfterParsing, TimeoutOfZeroOrBelowSetsNoAlarm) {
  // A plain 0 is accepted here without a unit, unlike the bare "5" refused for -test.benchtime. A
  // negative duration is no error either: the run goes on to its normal PASS.
  for (const char* timeout : {"-test.timeout=0", "-test.timeout=-1s"}) {
    const ProcessResult r = RunLab({timeout});
    EXPECT_EQ(r.status, 0) << timeout;
    EXPECT_EQ(r.out, "PASS\n") << timeout;
  }
}

}  // namespace
