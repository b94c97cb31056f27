// scripts/check-counts from outside, on files of count lines (no counting):
// what it refuses, what it lets through and what fails it. Each case writes
// its baseline with -update first, so that the tools recorded beside it are
// this machine's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

// Constants in one file are initialised from top to bottom, so a constant built from another, as
// kBaseline is from kClear and kLookup, has to stay below it.
const std::string kCheck = std::string(KORVID_SOURCE_DIR) + "/scripts/check-counts";
const std::string kCountMaps = std::string(KORVID_SOURCE_DIR) + "/scripts/count-maps";

// Count lines as scripts/count prints them, built from their figures.
std::string Line(const std::string& name, long n, const std::vector<std::string>& figures) {
  // The script demands the units in this order and refuses a line with another name in a unit's
  // place, as the RenamedUnit case shows. A figure takes the unit at its own index, so the second
  // one is read as L1-misses/op.
  static const char* const kUnits[] = {"instructions/op",  "L1-misses/op", "LL-misses/op",
                                       "branch-misses/op", "I1-misses/op", "est-cycles/op"};
  // Tabs separate the name, the count and the figures; one space separates a figure from its unit.
  // The line for BenchmarkClear thus begins "BenchmarkClear\t100\t96.35 instructions/op\t".
  // Figures are passed as strings so that they reach the script digit for digit.
  std::string line = name + "\t" + std::to_string(n);
  for (std::size_t i = 0; i < figures.size(); ++i) {
    // The bound keeps the index inside the table of six. With fewer figures the line just ends
    // early, which is how the MissingField case gets its short line.
    line += "\t" + figures[i] + " " + (i < 6 ? kUnits[i] : "extra/op");
  }
  return line + "\n";
}

const std::string kClear =
    Line("BenchmarkClear", 100, {"96.35", "1.33", "0.01", "0.21", "0.21", "123.4"});
const std::string kLookup =
    Line("BenchmarkLookup", 1000, {"30129", "1947.09", "0.929", "10.02", "0.3", "49800"});
const std::string kBaseline = kClear + kLookup;

// Gives a test its own directory for the baseline, the tools file beside it and the count files
// handed to the script. MakeBaseline has to come before Check, because both name the same
// baseline.txt and Check needs it to exist.
class CheckCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side apart, and the test name does so
    // within one process. A parameterised name contains a slash, as in "WithStatus2/Empty", so the
    // path can be two levels deep and needs create_directories, which also makes parents.
    dir_ = std::filesystem::temp_directory_path() /
           ("check-counts-e2e-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so an old directory of the same name may still hold a baseline. For
    // remove_all a path that does not exist is no error.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The stream is a temporary that dies at the end of this statement, so the text is flushed and
    // the file closed before a script is started to read it. A file already there is overwritten.
    std::ofstream(path) << text;
    return path;
  }
  std::string Read(const std::string& name) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string BaselineOption() { return "-baseline=" + (dir_ / "baseline.txt").string(); }

  // The baseline written the way it is meant to be: with -update.
  void MakeBaseline(const std::string& text) {
    const ProcessResult r =
        RunProcess("/bin/bash", {kCheck, "-update", BaselineOption(), Write("made.txt", text)});
    // ASSERT_EQ returns from the function it stands in, so this helper has to return void. The
    // script's own output is added because it says why an update was refused.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  // Compares without -update. Status 0 means the counts pass, 1 that the comparison fails, and 2
  // that the input was refused.
  ProcessResult Check(const std::string& counts) {
    return RunProcess("/bin/bash", {kCheck, BaselineOption(), Write("counts.txt", counts)});
  }

  std::filesystem::path dir_;
};

// Input it cannot read ends with status 2 and a message naming the line,
// never with "ok".
struct Unusable {
  // Becomes the end of the test's name, so it must be unique in the list and made of letters,
  // digits or underscores.
  const char* label;
  std::string counts;
  // Compared with the whole of stderr, so a case that draws two messages lists both, in order.
  std::string err;
};

// GoogleTest finds this by argument-dependent lookup when it shows a parameter; without it the
// struct would be printed as raw bytes.
void PrintTo(const Unusable& c, std::ostream* os) { *os << c.label; }

// CheckCounts already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class CheckCountsRefuses : public CheckCounts, public ::testing::WithParamInterface<Unusable> {};

TEST_P(CheckCountsRefuses, WithStatus2) {
  MakeBaseline(kBaseline);
  const ProcessResult r = Check(GetParam().counts);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, GetParam().err);
}

// A full line has 2 + 6 * 2 = 14 fields, a figure and its unit counting as two; MissingField has
// four figures, so 2 + 4 * 2 = 10. NamesOnly expects a message for both lines, so reading must go
// on after the first bad one. Missing, Unknown and OtherIterations hold well-formed lines that
// fail against the baseline, so their messages name a benchmark instead of a line and a summary
// follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckCountsRefuses,
    ::testing::Values(
        Unusable{"NamesOnly", "BenchmarkClear\nBenchmarkLookup\n",
                 "check-counts: counts line 1: BenchmarkClear has 1 fields, not 14 (its name, its "
                 "iterations and six figures with their units)\n"
                 "check-counts: counts line 2: BenchmarkLookup has 1 fields, not 14 (its name, its "
                 "iterations and six figures with their units)\n"},
        Unusable{"NotANumber",
                 kClear + Line("BenchmarkLookup", 1000,
                               {"30129", "many", "0.929", "10.02", "0.3", "49800"}),
                 "check-counts: counts line 2: BenchmarkLookup: L1-misses/op 'many' is not a "
                 "number\n"},
        Unusable{"RenamedUnit",
                 kClear + "BenchmarkLookup\t1000\t30129 instr/op\t1947.09 L1-misses/op\t0.929 "
                          "LL-misses/op\t10.02 branch-misses/op\t0.3 I1-misses/op\t49800 "
                          "est-cycles/op\n",
                 "check-counts: counts line 2: BenchmarkLookup: 'instr/op' where instructions/op "
                 "belongs\n"},
        Unusable{
            "MissingField",
            kClear + Line("BenchmarkLookup", 1000, {"30129", "1947.09", "0.929", "10.02"}),
            "check-counts: counts line 2: BenchmarkLookup has 10 fields, not 14 (its name, its "
            "iterations and six figures with their units)\n"},
        Unusable{"NotALine", kBaseline + "hello\n",
                 "check-counts: counts line 3: not a count line: hello\n"},
        Unusable{"Empty", "", "check-counts: no count lines in the counts\n"},
        Unusable{"CountedTwice", kBaseline + kClear,
                 "check-counts: counts line 3: BenchmarkClear is counted twice\n"},
        Unusable{"Missing", kClear,
                 "check-counts: BenchmarkLookup is in the baseline but was not counted\n"
                 "check-counts: the counts do not match the benchmarks of the baseline (above)\n"},
        Unusable{"Unknown", kBaseline + Line("BenchmarkNew", 10, {"1", "1", "1", "1", "1", "1"}),
                 "check-counts: BenchmarkNew was counted but is not in the baseline\n"
                 "check-counts: the counts do not match the benchmarks of the baseline (above)\n"},
        // Figures per operation at another iteration count hold other
        // first-call costs.
        Unusable{"OtherIterations",
                 kClear + Line("BenchmarkLookup", 3000,
                               {"30129", "1947.09", "0.929", "10.02", "0.3", "49800"}),
                 "check-counts: BenchmarkLookup was counted at 3000 iterations, the baseline at "
                 "1000: figures per operation at other counts do not compare\n"
                 "check-counts: the counts do not match the benchmarks of the baseline (above)\n"}),
    [](const ::testing::TestParamInfo<Unusable>& param) { return param.param.label; });

// A change in one figure of BenchmarkLookup, and what the gate makes of it.
struct Move {
  const char* label;
  std::vector<std::string> lookup;  // its six figures
  int status;
  std::string row;  // the row of the change, "" for none
};

void PrintTo(const Move& c, std::ostream* os) { *os << c.label; }

class CheckCountsMargins : public CheckCounts, public ::testing::WithParamInterface<Move> {};

TEST_P(CheckCountsMargins, GateBothDirections) {
  MakeBaseline(kBaseline);
  // BenchmarkClear goes in unchanged, so the status depends on the lookup figures alone.
  const ProcessResult r = Check(kClear + Line("BenchmarkLookup", 1000, GetParam().lookup));
  EXPECT_EQ(r.status, GetParam().status) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  if (GetParam().row.empty()) {
    // With no figure changed, this line is the whole output. A changed figure prints its row even
    // within its margin, marked "ok", so such cases carry a row with status 0.
    EXPECT_EQ(r.out, "check-counts: ok, 2 benchmarks within their margins of the baseline\n");
  } else {
    // The newlines on both sides make this match a complete row, column padding included.
    EXPECT_NE(r.out.find("\n" + GetParam().row + "\n"), std::string::npos) << r.out;
  }
}

// Instructions have a margin of 0.25% either way: 30129 to 30280 is 151 / 30129 = +0.501% and
// fails, 30189 is +0.199% and passes, and 29978 fails as a fall. "0.5%/10" adds an allowance in
// misses per run. In FewMisses, 0.010 more per operation over 1000 iterations is 10 misses, which
// passes although +1.076% is above 0.5%; in FirstLevelMissesOnly, 19.47 more is 19470 misses and
// fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckCountsMargins,
    ::testing::Values(
        Move{"Same", {"30129", "1947.09", "0.929", "10.02", "0.3", "49800"}, 0, ""},
        Move{"InstructionsUpHalfAPercent",
             {"30280", "1947.09", "0.929", "10.02", "0.3", "49800"},
             1,
             "BenchmarkLookup                      instructions/op            30129          30280"
             "    +0.501%    0.25%  ROSE"},
        Move{"InstructionsUpAFifth",
             {"30189", "1947.09", "0.929", "10.02", "0.3", "49800"},
             0,
             "BenchmarkLookup                      instructions/op            30129          30189"
             "    +0.199%    0.25%  ok"},
        Move{"InstructionsDownHalfAPercent",
             {"29978", "1947.09", "0.929", "10.02", "0.3", "49800"},
             1,
             "BenchmarkLookup                      instructions/op            30129          29978"
             "    -0.501%    0.25%  FELL"},
        Move{"FirstLevelMissesOnly",
             {"30129", "1966.56", "0.929", "10.02", "0.3", "49800"},
             1,
             "BenchmarkLookup                      L1-misses/op             1947.09        1966.56"
             "    +1.000%  0.5%/10  ROSE"},
        Move{"InstructionCacheMisses",
             {"30129", "1947.09", "0.929", "10.02", "3", "49800"},
             1,
             "BenchmarkLookup                      I1-misses/op                 0.3              3"
             "  +900.000%  50%/200  ROSE"},
        Move{"EstimatedCycles",
             {"30129", "1947.09", "0.929", "10.02", "0.3", "50300"},
             1,
             "BenchmarkLookup                      est-cycles/op              49800          50300"
             "    +1.004%     0.5%  ROSE"},
        // Ten misses per run at least: one more does not fail.
        Move{"FewMisses",
             {"30129", "1947.09", "0.939", "10.02", "0.3", "49800"},
             0,
             "BenchmarkLookup                      LL-misses/op               0.929          0.939"
             "    +1.076%  0.5%/10  ok"}),
    [](const ::testing::TestParamInfo<Move>& param) { return param.param.label; });

// Placement alone moves BenchmarkClear's branch misses between about 0.2
// and 1.2 per call: shown, not gated.
TEST_F(CheckCounts, ShowsClearsBranchMisses) {
  MakeBaseline(kBaseline);
  // Branch misses go from 0.21 to 1.16, which is 0.95 / 0.21 = +452.381%. The cycle estimate rises
  // with them from 123.4 to 132.9, about 7.7%, and that must not fail the run either.
  const ProcessResult r = Check(
      Line("BenchmarkClear", 100, {"96.35", "1.33", "0.01", "1.16", "0.21", "132.9"}) + kLookup);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("BenchmarkClear                       branch-misses/op            0.21"
                       "           1.16  +452.381%        -  shown\n"),
            std::string::npos)
      << r.out;
}

// Windows line endings are read as line endings: the last figure is read
// and a tenfold rise of it fails.
TEST_F(CheckCounts, ReadsLinesEndingInCrLf) {
  MakeBaseline(kBaseline);
  std::string counts = kClear + Line("BenchmarkLookup", 1000,
                                     {"30129", "1947.09", "0.929", "10.02", "0.3", "498000"});
  std::string crlf;
  // Turns "\n" into "\r\n". The carriage return then sits right behind the last unit,
  // est-cycles/op, so that is the field a reader splitting at "\n" alone would get wrong.
  for (char c : counts) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const ProcessResult r = Check(crlf);
  // Status 1, not 2, shows that the lines were read and the rise itself was judged.
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("est-cycles/op              49800         498000  +900.000%     0.5%  ROSE"),
            std::string::npos)
      << r.out;
}

// -update refuses what check refuses, and leaves the baseline as it was.
TEST_F(CheckCounts, UpdateRefusesUnusableCounts) {
  MakeBaseline(kBaseline);
  const std::string before = Read("baseline.txt");
  for (const std::string& bad : {std::string(""), std::string("hello\n")}) {
    const ProcessResult r =
        RunProcess("/bin/bash", {kCheck, "-update", BaselineOption(), Write("bad.txt", bad)});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.out, "");
    // Searched for, not compared whole, because the message about the bad input is on stderr as
    // well.
    EXPECT_NE(r.err.find("check-counts: the counts are unusable; the baseline is unchanged\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Read("baseline.txt"), before);
  }
}

// -update shows every figure it changes, and what comes and goes.
TEST_F(CheckCounts, UpdateShowsWhatItChanges) {
  MakeBaseline(kBaseline);
  // BenchmarkClear is left out and BenchmarkNew added. Check refuses such a set with status 2, but
  // -update accepts it, as this is how the list of benchmarks changes.
  const ProcessResult r = RunProcess(
      "/bin/bash",
      {kCheck, "-update", BaselineOption(),
       Write("new.txt",
             Line("BenchmarkLookup", 1000, {"33142", "1947.09", "0.929", "9.5", "0.3", "52000"}) +
                 Line("BenchmarkNew", 10, {"5", "0", "0", "0", "0", "5"}))});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dir = dir_.string();
  // The three figures of BenchmarkLookup that stay the same get no row. For the first that moves,
  // 30129 to 33142 is 3013 / 30129 = +10.000%.
  EXPECT_EQ(r.out,
            "benchmark                            count                        old            new  "
            "   change\n"
            "BenchmarkLookup                      instructions/op            30129          33142  "
            " +10.000%\n"
            "BenchmarkLookup                      branch-misses/op           10.02            9.5  "
            "  -5.190%\n"
            "BenchmarkLookup                      est-cycles/op              49800          52000  "
            "  +4.418%\n"
            "BenchmarkNew                         (new)\n"
            "BenchmarkClear                       (removed)\n"
            "check-counts: wrote 2 counts to " +
                dir + "/baseline.txt and the tools to " + dir +
                "/baseline-tools.txt; commit them\n");
  // The baseline is the input byte for byte, in the input's order.
  EXPECT_EQ(Read("baseline.txt"), Read("new.txt"));
}

// Counts taken with other tools than the baseline's are reported as such,
// not as rises.
TEST_F(CheckCounts, ToolsThatDifferAreNamed) {
  MakeBaseline(kBaseline);
  std::string tools = Read("baseline-tools.txt");
  const std::size_t at = tools.find("valgrind ");
  ASSERT_NE(at, std::string::npos) << tools;
  // Replaces the text from "valgrind " up to the end of that line, leaving the other recorded
  // tools as they are so that one line differs.
  tools.replace(at, tools.find('\n', at) - at, "valgrind 3.16.1");
  Write("baseline-tools.txt", tools);
  // The counts equal the baseline, so the failure can come from the tools alone.
  const ProcessResult r = Check(kBaseline);
  EXPECT_EQ(r.status, 1);
  // "<" marks the baseline's tool and ">" the one found on this machine, whose version is left
  // open.
  EXPECT_NE(r.out.find("< valgrind 3.16.1\n> valgrind "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("check-counts: FAIL: these counts were taken with other tools than the "
                       "baseline, so they do not compare with it."),
            std::string::npos)
      << r.out;
}

// Paths are checked before any counting starts.
TEST(CountingScripts, RefuseBadPathsAtOnce) {
  // The expected stderr is complete, and the last argument serves as the label when a case fails.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{kCheck, "/nonexistent/counts.txt"},
       "check-counts: cannot read '/nonexistent/counts.txt'\n"},
      {{kCheck, "-baseline=/nonexistent/b.txt"},
       "check-counts: no baseline at '/nonexistent/b.txt' (make one with: scripts/check-counts "
       "-update)\n"},
      {{kCheck, "-update", "-baseline=/nonexistent/b.txt"},
       "check-counts: cannot write the baseline '/nonexistent/b.txt'\n"},
      {{kCheck, "-base=no-such-commit-anywhere"},
       "check-counts: no commit 'no-such-commit-anywhere' in this repository\n"},
      {{kCountMaps, "-lines=/nonexistent/dir/maps.txt"},
       "count-maps: cannot write the count lines to '/nonexistent/dir/maps.txt'\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = RunProcess("/bin/bash", c.args);
    EXPECT_EQ(r.status, 2) << c.args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
