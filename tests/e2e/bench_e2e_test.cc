// The benchmark phase seen from outside: the fixture program's benchmarks in
// quiet, verbose and framed mode, with fixed iteration counts so that every
// count is exact. Measured times, source lines and the machine's header
// values are replaced by placeholders; everything else is compared byte for
// byte, together with standard error and the exit status.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

// "\t<number> ns/op" -> "\tT ns/op"; "bench_fixture.cc:<line>:" -> ":L:";
// the header lines of this machine -> "HEADER".
std::string Normalize(const std::string& text, const std::string& pkg) {
  static const std::regex time_field(R"(\t +-?[0-9]+(\.[0-9]+)? ns/op)");
  static const std::regex call_site(R"(bench_fixture\.cc:[0-9]+: )");
  const std::regex header("goos: linux\ngoarch: [a-z0-9]+\npkg: " + pkg + "\n(cpu: [^\n]+\n)?");
  std::string out = std::regex_replace(text, time_field, "\tT ns/op");
  out = std::regex_replace(out, call_site, "bench_fixture.cc:L: ");
  return std::regex_replace(out, header, "HEADER\n");
}

const std::string M = "\x16";

// The name field for the selections below whose longest name is
// BenchmarkKeepRunningWhilePaused (31 characters) with processor counts up
// to 3: width 31 + 2 × 2 + 1 = 36.
std::string Field36(const std::string& run_name) {
  return run_name + std::string(36 - run_name.size(), ' ') + "\t";
}

std::string Log(const std::string& message) { return "    bench_fixture.cc:L: " + message + "\n"; }

std::string TwelveLines(int count) {
  std::string text;
  for (int line = 1; line <= 12; ++line) {
    text += Log("line " + std::to_string(line) + " of count " + std::to_string(count));
  }
  return text;
}

// The log block keeps ten lines and ends in the truncation notice.
std::string TruncatedTwelveLines() {
  std::string text;
  for (int line = 1; line <= 10; ++line)
    text += Log("line " + std::to_string(line) + " of count 1");
  text.pop_back();
  return text + "\n\t... [output truncated]\n";
}

struct Case {
  const char* label;
  std::vector<std::string> args;
  int status;
  std::string out;  // after Normalize
  std::string err;  // exact, or the start of it when err_is_prefix
  bool err_is_prefix = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class BenchReport : public ::testing::TestWithParam<Case> {};

TEST_P(BenchReport, PrintsExactReportAndStatus) {
  const Case& c = GetParam();
  const ProcessResult r = RunProcess(BENCH_FIXTURE_PATH, c.args);
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(Normalize(r.out, "vesk/benchfixture"), c.out);
  if (c.err_is_prefix) {
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
  } else {
    EXPECT_EQ(r.err, c.err);
  }
}

// Every way a benchmark passes or fails, on processor counts 1 and 3.
const std::vector<std::string> kMixedArgs = {
    "-test.bench=Counted|Twelve|AbortIn|AbortWhen|Paused|Changes", "-test.benchtime=3x",
    "-test.cpu=1,3"};

std::vector<std::string> With(std::vector<std::string> args, const std::string& extra) {
  args.push_back(extra);
  return args;
}

const std::string kLimitWarning =
    "testing: BenchmarkChangesProcessorLimit left the processor limit at 3\n";

const Case kQuiet{
    "QuietMixed", kMixedArgs, 1,
    "HEADER\n" +
        // The handle of a run keeps what its preliminary call logged.
        Field36("BenchmarkCounted") + "       3\tT ns/op\n" + "--- BENCH: BenchmarkCounted\n" +
        Log("count 1") + Log("count 3") + Field36("BenchmarkCounted-3") + "       3\tT ns/op\n" +
        "--- BENCH: BenchmarkCounted-3\n" + Log("count 1") + Log("count 3") +
        Field36("BenchmarkLogsTwelveLines") + "       3\tT ns/op\n" +
        "--- BENCH: BenchmarkLogsTwelveLines\n" + TruncatedTwelveLines() +
        Field36("BenchmarkLogsTwelveLines-3") + "       3\tT ns/op\n" +
        "--- BENCH: BenchmarkLogsTwelveLines-3\n" + TruncatedTwelveLines() +
        // A failed preliminary call: its own line, the plain name, the whole log.
        "--- FAIL: BenchmarkAbortInPreliminary\n" + Log("preparing") + Log("cannot start: 42") +
        // A failure while measured: behind the name field, the run name.
        Field36("BenchmarkAbortWhenMeasured") + "--- FAIL: BenchmarkAbortWhenMeasured\n" +
        Log("count 3 is too many") + Field36("BenchmarkAbortWhenMeasured-3") +
        "--- FAIL: BenchmarkAbortWhenMeasured-3\n" + Log("count 3 is too many") +
        "--- FAIL: BenchmarkKeepRunningWhilePaused\n" +
        Log("KeepRunning called while the clock was paused") +
        Field36("BenchmarkChangesProcessorLimit") + "       3\tT ns/op\n" +
        Field36("BenchmarkChangesProcessorLimit-3") + "       3\tT ns/op\n" + "FAIL\n",
    kLimitWarning};

// Verbose: log lines at once, name fields after the measurement, failure
// blocks of one line.
const std::string kVerboseBody = "BenchmarkCounted\n" + Log("count 1") + Log("count 3") +
                                 Field36("BenchmarkCounted") + "       3\tT ns/op\n" +
                                 Log("count 1") + Log("count 3") + Field36("BenchmarkCounted-3") +
                                 "       3\tT ns/op\n";

const Case kVerbose{
    "VerboseMixed", With(kMixedArgs, "-test.v"), 1,
    "HEADER\n" + kVerboseBody + "BenchmarkLogsTwelveLines\n" + TwelveLines(1) + TwelveLines(3) +
        Field36("BenchmarkLogsTwelveLines") + "       3\tT ns/op\n" + TwelveLines(1) +
        TwelveLines(3) + Field36("BenchmarkLogsTwelveLines-3") + "       3\tT ns/op\n" +
        "BenchmarkAbortInPreliminary\n" + Log("preparing") + Log("cannot start: 42") +
        "--- FAIL: BenchmarkAbortInPreliminary\n" + "BenchmarkAbortWhenMeasured\n" +
        Log("count 3 is too many") + "--- FAIL: BenchmarkAbortWhenMeasured\n" +
        Log("count 3 is too many") + "--- FAIL: BenchmarkAbortWhenMeasured-3\n" +
        "BenchmarkKeepRunningWhilePaused\n" + Log("KeepRunning called while the clock was paused") +
        "--- FAIL: BenchmarkKeepRunningWhilePaused\n" + "BenchmarkChangesProcessorLimit\n" +
        Field36("BenchmarkChangesProcessorLimit") + "       3\tT ns/op\n" +
        Field36("BenchmarkChangesProcessorLimit-3") + "       3\tT ns/op\n" + "FAIL\n",
    kLimitWarning};

// Framed: the marker byte on run-start, failure, name-reset and end lines
// only; the runner's warning comes on standard output, in order.
const std::string kNameReset = M + "=== NAME  \n";

const Case kFramed{
    "FramedMixed", With(kMixedArgs, "-test.v=test2json"), 1,
    "HEADER\n" + M + "=== RUN   BenchmarkCounted\n" + "BenchmarkCounted\n" + Log("count 1") +
        Log("count 3") + Field36("BenchmarkCounted") + "       3\tT ns/op\n" + kNameReset +
        Log("count 1") + Log("count 3") + Field36("BenchmarkCounted-3") + "       3\tT ns/op\n" +
        kNameReset + M + "=== RUN   BenchmarkLogsTwelveLines\n" + "BenchmarkLogsTwelveLines\n" +
        TwelveLines(1) + TwelveLines(3) + Field36("BenchmarkLogsTwelveLines") +
        "       3\tT ns/op\n" + kNameReset + TwelveLines(1) + TwelveLines(3) +
        Field36("BenchmarkLogsTwelveLines-3") + "       3\tT ns/op\n" + kNameReset + M +
        "=== RUN   BenchmarkAbortInPreliminary\n" + "BenchmarkAbortInPreliminary\n" +
        Log("preparing") + Log("cannot start: 42") + M + "--- FAIL: BenchmarkAbortInPreliminary\n" +
        M + "=== RUN   BenchmarkAbortWhenMeasured\n" + "BenchmarkAbortWhenMeasured\n" +
        Log("count 3 is too many") + M + "--- FAIL: BenchmarkAbortWhenMeasured\n" +
        Log("count 3 is too many") + M + "--- FAIL: BenchmarkAbortWhenMeasured-3\n" + M +
        "=== RUN   BenchmarkKeepRunningWhilePaused\n" + "BenchmarkKeepRunningWhilePaused\n" +
        Log("KeepRunning called while the clock was paused") + M +
        "--- FAIL: BenchmarkKeepRunningWhilePaused\n" + M +
        "=== RUN   BenchmarkChangesProcessorLimit\n" + "BenchmarkChangesProcessorLimit\n" +
        Field36("BenchmarkChangesProcessorLimit") + "       3\tT ns/op\n" + kLimitWarning +
        kNameReset + Field36("BenchmarkChangesProcessorLimit-3") + "       3\tT ns/op\n" +
        kNameReset + M + "FAIL\n",
    ""};

INSTANTIATE_TEST_SUITE_P(
    Modes, BenchReport,
    ::testing::Values(
        kQuiet, kVerbose, kFramed,
        Case{"SelfSizingLoopEndedEarly",
             {"-test.bench=LeavesLoop", "-test.benchtime=5x"},
             1,
             "--- FAIL: BenchmarkLeavesLoopEarly\n" +
                 Log("benchmark function returned before KeepRunning answered no") + "FAIL\n",
             ""},
        // Only what the clock saw: one 24-byte allocation per iteration, not
        // the one made while paused. Width: 18 + 1 with one processor.
        Case{"BenchmemSelfSizing",
             {"-test.bench=Allocates|^BenchmarkLoop$", "-test.benchtime=5x", "-test.cpu=1",
              "-test.benchmem"},
             0,
             "HEADER\n"
             "BenchmarkLoop      \t       5\tT ns/op\t       0 B/op\t       0 allocs/op\n"
             "BenchmarkAllocates \t       5\tT ns/op\t      24 B/op\t       1 allocs/op\n"
             "PASS\n",
             ""},
        // The header waits for the first benchmark whose preliminary call
        // passes; the failed one still counts for the width (30 + 2 + 2 + 1).
        Case{"FailureBeforeHeader",
             {"-test.bench=AbortIn|Changes", "-test.benchtime=2x", "-test.cpu=3"},
             1,
             "--- FAIL: BenchmarkAbortInPreliminary\n" + Log("preparing") +
                 Log("cannot start: 42") + "HEADER\n" +
                 "BenchmarkChangesProcessorLimit-3   \t       2\tT ns/op\nFAIL\n",
             ""},
        // Width 16 + 2 × 2 + 1; each run's log holds its own preliminary call.
        Case{"RepeatedRunsEachMakeAPreliminaryCall",
             {"-test.bench=Counted", "-test.benchtime=2x", "-test.cpu=1,2", "-test.count=2"},
             0,
             "HEADER\n"
             "BenchmarkCounted     \t       2\tT ns/op\n--- BENCH: BenchmarkCounted\n" +
                 Log("count 1") + Log("count 2") +
                 "BenchmarkCounted     \t       2\tT ns/op\n--- BENCH: BenchmarkCounted\n" +
                 Log("count 1") + Log("count 2") +
                 "BenchmarkCounted-2   \t       2\tT ns/op\n--- BENCH: BenchmarkCounted-2\n" +
                 Log("count 1") + Log("count 2") +
                 "BenchmarkCounted-2   \t       2\tT ns/op\n--- BENCH: BenchmarkCounted-2\n" +
                 Log("count 1") + Log("count 2") + "PASS\n",
             ""},
        Case{"OneIterationIsThePreliminaryCall",
             {"-test.bench=Counted", "-test.benchtime=1x", "-test.cpu=1"},
             0,
             "HEADER\nBenchmarkCounted \t       1\tT ns/op\n--- BENCH: BenchmarkCounted\n" +
                 Log("count 1") + "PASS\n",
             ""},
        Case{"CountZeroPrintsOnlyTheHeader",
             {"-test.bench=^BenchmarkLoop$", "-test.count=0"},
             0,
             "HEADER\nPASS\n",
             ""},
        Case{"PartialMatchQuiet", {"-test.bench=Counted/x"}, 0, "PASS\n", ""},
        // The preliminary call still runs and logs, but the benchmark has no runs.
        Case{"PartialMatchVerbose",
             {"-test.bench=Counted/x", "-test.v"},
             0,
             "HEADER\nBenchmarkCounted\n" + Log("count 1") + "PASS\n",
             ""},
        Case{"NothingSelected", {"-test.bench=NoSuchBenchmark"}, 0, "PASS\n", ""},
        Case{"NoBenchPattern", {}, 0, "PASS\n", "testing: warning: no tests to run\n"},
        Case{"InvalidPatternEndsTheRun",
             {"-test.bench=("},
             1,
             "",
             "testing: invalid regexp for element 0 of -test.bench",
             true},
        // A panic while measured: the failure block behind the name field,
        // then the crash report, and no end line.
        Case{"PanicRepanics",
             {"-test.bench=Panics", "-test.benchtime=3x", "-test.cpu=2"},
             2,
             "HEADER\nBenchmarkPanics-2   \t--- FAIL: BenchmarkPanics-2\n" + Log("about to throw"),
             "panic: benchmark exploded [recovered, repanicked]\n",
             true}),
    [](const ::testing::TestParamInfo<Case>& param_info) {
      return std::string(param_info.param.label);
    });

#ifdef KORVID_LAB_PATH
// The lab's five benchmarks after its tests pass: the worked example's layout
// with eight processors (width 24 + 2 × 2 + 1 = 29).
TEST(LabBenchmarks, QuietReportOnEightProcessors) {
  const ProcessResult r = RunProcess(
      KORVID_LAB_PATH, {"-test.bench=.", "-test.benchtime=1x", "-test.cpu=8", "-test.benchmem"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string expected = "HEADER\n";
  for (const char* name :
       {"BenchmarkClear-8", "BenchmarkDeleteLoop-8", "BenchmarkInsertNoPresize-8",
        "BenchmarkInsertPresize-8", "BenchmarkLookup-8"}) {
    expected += std::string(name) + std::string(29 - std::string(name).size(), ' ') +
                "\t       1\tT ns/op\tB\n";
  }
  expected += "PASS\n";
  static const std::regex memory(R"(\t +[0-9]+ B/op\t +[0-9]+ allocs/op\n)");
  EXPECT_EQ(std::regex_replace(Normalize(r.out, "vesk/korvid"), memory, "\tB\n"), expected);
}
#endif

}  // namespace
