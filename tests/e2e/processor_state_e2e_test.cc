// Where benchmark calls run and what the runner says about the processor's
// state, seen from outside through a fixture whose state probes are made
// up: every call of a run sits on one processor while the processor count
// still changes with -test.cpu; probes that split into two states name the
// runs of the other one on the error stream (standard output in framed
// mode) and leave the report as it is; agreeing probes say nothing.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

// Measured times, and the processor the fixture's calls report, which
// differs from process to process.
std::string MaskTimesAndProcessors(const std::string& text) {
  static const std::regex time_field(R"(\t +-?[0-9]+(\.[0-9]+)? ns/op)");
  static const std::regex processor(R"( on [0-9]+\n)");
  return std::regex_replace(std::regex_replace(text, time_field, "\tT ns/op"), processor,
                            " on P\n");
}

std::vector<std::string> Args(const std::string& slow, std::vector<std::string> rest) {
  rest.insert(rest.begin(), "slow=" + slow);
  return rest;
}

TEST(Placement, EveryCallOfEveryRunIsOnOneProcessorWhileTheLimitFollowsTheCount) {
  const ProcessResult r =
      RunProcess(STATE_FIXTURE_PATH, Args("", {"-test.bench=Placement", "-test.benchtime=3x",
                                               "-test.count=3", "-test.cpu=1,2,4"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Each run's log block: the preliminary call's line and the measured
  // call's. The first run's preliminary call comes before the phase sets
  // the run's processor limit, so only the measured call's limit is the
  // run's.
  static const std::regex block(R"(--- BENCH: BenchmarkPlacement(-([0-9]+))?\n((    .*\n)*))");
  static const std::regex line(R"(    state_fixture\.cc:[0-9]+: limit ([0-9]+) on ([0-9,]+)\n)");
  std::set<std::string> processors;
  int runs = 0;
  for (auto b = std::sregex_iterator(r.out.begin(), r.out.end(), block);
       b != std::sregex_iterator(); ++b) {
    ++runs;
    const std::string limit = (*b)[2].matched ? (*b)[2].str() : "1";
    const std::string lines = (*b)[3].str();
    std::vector<std::string> limits;
    for (auto l = std::sregex_iterator(lines.begin(), lines.end(), line);
         l != std::sregex_iterator(); ++l) {
      limits.push_back((*l)[1].str());
      processors.insert((*l)[2].str());
    }
    ASSERT_EQ(limits.size(), 2u) << lines;
    EXPECT_EQ(limits.back(), limit) << lines;
  }
  EXPECT_EQ(runs, 9) << r.out;
  // One processor, and only that one allowed to every call.
  ASSERT_EQ(processors.size(), 1u) << r.out;
  EXPECT_EQ(processors.begin()->find(','), std::string::npos) << *processors.begin();
}

struct StateCase {
  const char* label;
  std::string slow;  // the runs whose probes read slow
  std::vector<std::string> args;
  std::string err;  // the warning, or nothing
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.label; }

class StateWarning : public ::testing::TestWithParam<StateCase> {};

// The report on standard output is the same as with agreeing probes.
TEST_P(StateWarning, NamesTheRunsOfTheOtherStateOnlyWhenTheProbesSplit) {
  const StateCase& c = GetParam();
  std::vector<std::string> args = {"-test.bench=Placement", "-test.benchtime=2x"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ProcessResult agreeing = RunProcess(STATE_FIXTURE_PATH, Args("", args));
  const ProcessResult r = RunProcess(STATE_FIXTURE_PATH, Args(c.slow, args));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(agreeing.err, "");
  EXPECT_EQ(MaskTimesAndProcessors(r.out), MaskTimesAndProcessors(agreeing.out));
  static const std::regex processor("processor [0-9]+ ");
  EXPECT_EQ(std::regex_replace(r.err, processor, "processor P "), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateWarning,
    ::testing::Values(
        StateCase{"TwoOfTen",
                  "3,7",
                  {"-test.count=10", "-test.cpu=1"},
                  "testing: warning: BenchmarkPlacement #3 and BenchmarkPlacement #7 ran with "
                  "processor P in another state: a probe load took 0.65 ns, against 0.40 ns "
                  "around the other 8 runs; compare runs of one state only\n"},
        // The faster side is named when it is the smaller one; runs are named
        // as the trace names their tracks.
        StateCase{"OneFastAmongSlowAcrossCounts",
                  "1,2,3",
                  {"-test.count=2", "-test.cpu=1,2"},
                  "testing: warning: BenchmarkPlacement-2 #2 ran with processor P in another "
                  "state: a probe load took 0.40 ns, against 0.65 ns around the other 3 runs; "
                  "compare runs of one state only\n"},
        StateCase{"AllSlowIsOneState", "1,2,3,4", {"-test.count=4", "-test.cpu=1"}, ""},
        // Two runs cannot say which state is the other one.
        StateCase{"TwoRunsSayNothing", "2", {"-test.count=2", "-test.cpu=1"}, ""},
        StateCase{"AgreeingProbesSayNothing", "", {"-test.count=10", "-test.cpu=1"}, ""}),
    [](const ::testing::TestParamInfo<StateCase>& param_info) {
      return std::string(param_info.param.label);
    });

// Framed mode sends the runner's messages to standard output: the warning
// follows the benchmark's last run, after its name reset, where it belongs
// to no run and splits no line.
TEST(StateWarningFramed, FollowsTheLastRunOnStandardOutput) {
  const ProcessResult r = RunProcess(
      STATE_FIXTURE_PATH, Args("2", {"-test.bench=Placement", "-test.benchtime=2x", "-test.count=3",
                                     "-test.cpu=1", "-test.v=test2json"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  static const std::regex warning_after_reset(
      "\x16=== NAME  \ntesting: warning: BenchmarkPlacement #2 ran with processor [0-9]+ in "
      "another state: [^\n]*\n\x16PASS\n$");
  EXPECT_TRUE(std::regex_search(r.out, warning_after_reset)) << r.out;
}

}  // namespace
