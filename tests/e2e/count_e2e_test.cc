// scripts/count from outside: the counts of a fixture whose work per
// iteration is known, and every way the command refuses its input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

const std::string kCount = std::string(KORVID_SOURCE_DIR) + "/scripts/count";
const std::string kFixture = std::string("-program=") + COUNT_FIXTURE_PATH;

// Valgrind cannot run a program built with a sanitizer: in those builds only
// the cases that never start it run.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kValgrindCanRun = false;
#else
constexpr bool kValgrindCanRun = true;
#endif

#define SKIP_UNLESS_VALGRIND_CAN_RUN() \
  if (!kValgrindCanRun) GTEST_SKIP() << "valgrind cannot run sanitized programs"

struct CountLine {
  std::string name;
  long iterations = 0;
  double instructions = 0;
  double l1_misses = 0;
  double ll_misses = 0;
  double branch_misses = 0;
  double i1_misses = 0;
  double est_cycles = 0;
};

// The lines of a count in the lab's benchmark-line layout; fails the test
// on any other line.
std::vector<CountLine> ParseLines(const std::string& out) {
  static const std::regex line(
      R"(([A-Za-z0-9_]+) *\t *([0-9]+)\t *([0-9.]+) instructions/op\t *([0-9.]+) L1-misses/op)"
      R"(\t *([0-9.]+) LL-misses/op\t *([0-9.]+) branch-misses/op\t *([0-9.]+) I1-misses/op)"
      R"(\t *([0-9.]+) est-cycles/op\n)");
  std::vector<CountLine> lines;
  auto at = out.cbegin();
  std::smatch m;
  while (at != out.cend()) {
    if (!std::regex_search(at, out.cend(), m, line, std::regex_constants::match_continuous)) {
      ADD_FAILURE() << "not a count line: " << std::string(at, out.cend());
      break;
    }
    lines.push_back({m[1], std::stol(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]),
                     std::stod(m[6]), std::stod(m[7]), std::stod(m[8])});
    at = m[0].second;
  }
  return lines;
}

// Only the measured iterations are counted: not the set-up, the paused
// work, the preliminary call or the runner. A line of 16384 reads that
// misses the first level and stays in the last shows which level is which.
TEST(Count, CountsTheMeasuredWorkPerIteration) {
  SKIP_UNLESS_VALGRIND_CAN_RUN();
  const ProcessResult r = RunProcess(
      "/bin/bash",
      {kCount, kFixture, "BenchmarkThousandInstructions", "BenchmarkSixteenThousandLines"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<CountLine> lines = ParseLines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;

  EXPECT_EQ(lines[0].name, "BenchmarkThousandInstructions");
  EXPECT_EQ(lines[0].iterations, 100);
  EXPECT_GE(lines[0].instructions, 1000);
  // The loop's own few, and the runner's between the clock reading that
  // resumes and the one that pauses (about 20).
  EXPECT_LE(lines[0].instructions, 1040);
  EXPECT_LT(lines[0].l1_misses, 1);
  EXPECT_LT(lines[0].branch_misses, 1);
  // The loop fits in the instruction cache: misses only where it starts.
  EXPECT_LT(lines[0].i1_misses, 1);
  // Instructions, plus 10 per first-level miss and mispredicted branch and
  // 100 per last-level miss.
  EXPECT_NEAR(lines[0].est_cycles,
              lines[0].instructions +
                  10 * (lines[0].i1_misses + lines[0].l1_misses + lines[0].branch_misses) +
                  100 * lines[0].ll_misses,
              0.01);

  EXPECT_EQ(lines[1].name, "BenchmarkSixteenThousandLines");
  EXPECT_GE(lines[1].l1_misses, 16384);
  EXPECT_LE(lines[1].l1_misses, 16384 * 1.01);
  EXPECT_LT(lines[1].ll_misses, 16);
}

// The names share one padded field, as in the lab's report, and the
// iteration count given replaces every default.
TEST(Count, PadsNamesAndTakesTheIterationCount) {
  SKIP_UNLESS_VALGRIND_CAN_RUN();
  const ProcessResult r =
      RunProcess("/bin/bash", {kCount, kFixture, "-benchtime=7x", "BenchmarkSixteenThousandLines",
                               "BenchmarkThousandInstructions"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<CountLine> lines = ParseLines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0].iterations, 7);
  EXPECT_EQ(lines[1].iterations, 7);
  EXPECT_EQ(r.out.find('\t'), std::string("BenchmarkSixteenThousandLines").size());
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1).find('\t'),
            std::string("BenchmarkThousandInstructions").size());
}

struct BadInput {
  const char* label;
  std::vector<std::string> args;
  std::string err;  // the end of standard error
  bool runs_valgrind = false;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.label; }

class CountRefuses : public ::testing::TestWithParam<BadInput> {};

TEST_P(CountRefuses, WithAMessageAndStatus2) {
  if (GetParam().runs_valgrind) SKIP_UNLESS_VALGRIND_CAN_RUN();
  std::vector<std::string> args = {kCount};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const ProcessResult r = RunProcess("/bin/bash", args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  const std::string& err = GetParam().err;
  ASSERT_GE(r.err.size(), err.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - err.size()), err) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountRefuses,
    ::testing::Values(
        BadInput{"UnknownBenchmark",
                 {kFixture, "BenchmarkThousandInstructions", "BenchmarkNope"},
                 std::string("count: no benchmark named 'BenchmarkNope' in ") + COUNT_FIXTURE_PATH +
                     "\n"},
        // A pattern is not a name.
        BadInput{
            "Pattern",
            {kFixture, "Benchmark.*"},
            std::string("count: no benchmark named 'Benchmark.*' in ") + COUNT_FIXTURE_PATH + "\n"},
        BadInput{"Duration",
                 {kFixture, "-benchtime=1s"},
                 "count: -benchtime must be an iteration count from 1x to 100000x, not '1s'\n"},
        BadInput{"ZeroCount",
                 {kFixture, "-benchtime=0x"},
                 "count: -benchtime must be an iteration count from 1x to 100000x, not '0x'\n"},
        // Hours under callgrind: refused before anything runs.
        BadInput{"AbsurdCount",
                 {kFixture, "-benchtime=999999999x"},
                 "count: -benchtime must be an iteration count from 1x to 100000x, not "
                 "'999999999x'\n"},
        BadInput{"ProgramOffTheRunner",
                 {"-program=/bin/echo"},
                 "count: '/bin/echo' lists no benchmarks (is it built on the lab's runner?)\n"},
        BadInput{"DumpsNotWritable",
                 {kFixture, "-dumps=/proc/no-dumps-here"},
                 "count: cannot write dumps to '/proc/no-dumps-here'\n"},
        BadInput{"UnknownOption",
                 {"-bench=."},
                 "count: unknown option '-bench=.' (see scripts/count -help)\n"},
        BadInput{"NoProgram",
                 {"-program=/nonexistent/lab"},
                 "count: no program at '/nonexistent/lab'\n"},
        // The benchmark's own report comes first, then the verdict.
        // The first benchmark's counts are not printed either.
        BadInput{"FailingRun",
                 {kFixture, "BenchmarkThousandInstructions", "BenchmarkFailsWhenMeasured"},
                 "count: BenchmarkFailsWhenMeasured failed under callgrind (its report and "
                 "valgrind's log are above)\ncount: no counts for BenchmarkFailsWhenMeasured\n",
                 true},
        // Callgrind would count none of the thread's 100000 instructions.
        BadInput{
            "ThreadStartedWhenMeasured",
            {kFixture, "-benchtime=3x", "BenchmarkThousandInstructions", "BenchmarkWorkOnAThread"},
            "count: BenchmarkWorkOnAThread starts a thread in its measured span, and the "
            "counts would miss that thread's work\ncount: no counts for "
            "BenchmarkWorkOnAThread\n",
            true}),
    [](const ::testing::TestParamInfo<BadInput>& param) { return param.param.label; });

// Without valgrind on the PATH (every other tool the script uses is there).
TEST(Count, RefusesWithoutValgrind) {
  const std::filesystem::path bin =
      std::filesystem::temp_directory_path() / ("count-e2e-bin-" + std::to_string(getpid()));
  std::filesystem::create_directories(bin);
  for (const char* tool : {"dirname", "mktemp", "cp", "env", "grep", "awk", "rm", "mkdir", "cat"}) {
    for (const char* dir : {"/usr/bin/", "/bin/"}) {
      if (std::filesystem::exists(std::string(dir) + tool)) {
        std::filesystem::create_symlink(std::string(dir) + tool, bin / tool);
        break;
      }
    }
  }
  const ProcessResult r =
      RunProcess("/usr/bin/env", {"PATH=" + bin.string(), "/bin/bash", kCount, kFixture});
  std::filesystem::remove_all(bin);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "count: valgrind is not installed (scripts/setup installs it)\n");
}

}  // namespace
