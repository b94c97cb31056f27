// BenchContext driven directly: the self-sizing loop and its failures, the
// clock and allocation counters, the counted form's growth, and where log
// lines go. Allocation counts are exact because nothing else allocates
// while a call runs; times are exact where the benchmark runs on a made-up
// clock that only its own function moves.
#include "runner/bench/bench_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "runner/bench/bench_run.h"
#include "runner/bench/iteration_sizing.h"
#include "tests/support/case_names.h"

namespace runner {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What the benchmark functions below saw; reset before every test.
struct Probe {
  // Adds up over every call made in one test, so a second call of the same function shows as a
  // larger number.
  std::int64_t yes_answers = 0;
  // The three counts start at -1, a value no test expects, because 0 is a real answer inside a
  // loop with a fixed count.
  std::int64_t count_before_loop = -1;
  std::int64_t count_inside_loop = -1;
  std::int64_t count_after_loop = -1;
  // Line of the call whose place should turn up in the log. The functions store __LINE__ + 1, so
  // the assignment must stay directly above that call, with not even a comment line in between.
  std::uint_least32_t loop_line = 0;
  bool reached_end = false;
  std::vector<std::int64_t> counts;
};
// The benchmark functions take nothing but the context, so what they see reaches the tests through
// this global.
Probe probe;

// Stands still unless a benchmark function moves it.
class MadeUpClock final : public BenchClock {
 public:
  std::int64_t NowNs() override { return now; }
  std::int64_t now = 0;
};
// Shared by the tests and the benchmark functions. SetUp puts it back to 0, so the times do not
// depend on the order of the tests.
MadeUpClock made_up_clock;

constexpr std::int64_t kMicrosecond = 1000;
constexpr std::int64_t kMillisecond = 1'000'000;

// One counted allocation that the compiler cannot elide.
void AllocateOnce() { ::operator delete(::operator new(16)); }

// The duration comes first and the count second; the one not asked for is left at 0.
DurationOrCount Fixed(std::int64_t n) { return {0, n}; }
DurationOrCount Duration(std::int64_t ns) { return {ns, 0}; }

class BenchContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    probe = Probe{};
    made_up_clock.now = 0;
  }

  // Passes no clock, so these contexts run on the real one; a test that checks exact times uses
  // MakeOnMadeUpClock instead.
  static std::unique_ptr<BenchContext> Make(BenchFunction f, DurationOrCount time,
                                            BenchLogSettings log = {}) {
    return std::make_unique<BenchContext>("BenchmarkProbe", f, time, log);
  }

  static std::unique_ptr<BenchContext> MakeOnMadeUpClock(BenchFunction f, DurationOrCount time) {
    return std::make_unique<BenchContext>("BenchmarkProbe", f, time, BenchLogSettings{},
                                          made_up_clock);
  }
};

// Reads the count at three places because it differs in each: for a fixed count of n it is 1
// before the loop, 0 inside and n after.
void CountingLoop(BenchContext& b) {
  probe.count_before_loop = b.IterationCount();
  while (b.KeepRunning()) {
    ++probe.yes_answers;
    probe.count_inside_loop = b.IterationCount();
  }
  probe.count_after_loop = b.IterationCount();
}

class FixedCountLoopTest : public BenchContextTest, public ::testing::WithParamInterface<int> {};

TEST_P(FixedCountLoopTest, AnswersYesExactlyNTimes) {
  const int n = GetParam();
  auto bench = Make(CountingLoop, Fixed(n));
  // The 1 is the count handed to the function, not the number of rounds. A KeepRunning loop finds
  // its own length, so this single call reaches n.
  bench->Call(1);
  EXPECT_FALSE(bench->failed());
  EXPECT_TRUE(bench->used_loop());
  EXPECT_EQ(probe.yes_answers, n);
  EXPECT_EQ(probe.count_before_loop, 1);
  EXPECT_EQ(probe.count_inside_loop, 0);
  EXPECT_EQ(probe.count_after_loop, n);
  EXPECT_EQ(bench->Result().count, n);
}

INSTANTIATE_TEST_SUITE_P(Counts, FixedCountLoopTest, ::testing::Values(1, 2, 100, 12345),
                         testsupport::CaseNames([](const int& c) {
                           return testsupport::Numbered({{"n", c}});
                         }));

TEST_F(BenchContextTest, DurationLoopRunsUntilTheBenchTimeOnTheRealClock) {
  constexpr std::int64_t kGoal = 2 * kMillisecond;
  auto bench = Make(CountingLoop, Duration(kGoal));
  bench->Call(1);
  EXPECT_FALSE(bench->failed());
  // The real clock makes the count unpredictable, so the test checks bounds and that the result
  // agrees with the answers the loop got.
  EXPECT_GE(bench->Result().measured_ns, kGoal);
  EXPECT_EQ(bench->Result().count, probe.yes_answers);
  EXPECT_GE(probe.yes_answers, 1);
}

// The set-up moves the clock by 5 ms, five times the 1 ms goal of the test. Were it measured, the
// goal would already be met after the first round and the count could not come out as 1200.
void MicrosecondPerIterationLoop(BenchContext& b) {
  made_up_clock.now += 5 * kMillisecond;  // set-up before the loop is not measured
  while (b.KeepRunning()) {
    ++probe.yes_answers;
    made_up_clock.now += kMicrosecond;
  }
}

TEST_F(BenchContextTest, DurationLoopSizesItselfByTheMeasuredTime) {
  auto bench = MakeOnMadeUpClock(MicrosecondPerIterationLoop, Duration(kMillisecond));
  bench->Call(1);
  EXPECT_FALSE(bench->failed());
  // Targets 1, 100 (a hundredfold), then 1 ms × 100 / 100 µs + 20 % = 1200,
  // which has measured 1200 µs when the loop reaches it.
  EXPECT_EQ(probe.yes_answers, 1200);
  // The goal of 1 ms is passed at round 1000, yet the loop goes on to its target of 1200, so count
  // and time both include the extra 20 %.
  EXPECT_EQ(bench->Result().count, 1200);
  EXPECT_EQ(bench->Result().measured_ns, 1200 * kMicrosecond);
}

void LeavesLoopEarly(BenchContext& b) {
  probe.loop_line = __LINE__ + 1;
  while (b.KeepRunning()) break;
}

TEST_F(BenchContextTest, LeavingTheLoopEarlyFailsAtTheLoopsCallSite) {
  auto bench = Make(LeavesLoopEarly, Fixed(10));
  bench->Call(1);
  EXPECT_TRUE(bench->failed());
  // The break happens inside the function, but the message carries the line of the KeepRunning
  // call, which is why the function notes that line beforehand.
  EXPECT_EQ(bench->log(), "    bench_context_test.cc:" + std::to_string(probe.loop_line) +
                              ": benchmark function returned before KeepRunning answered no\n");
}

// The first answer is yes and the body then leaves the clock paused, so the second KeepRunning is
// the one that fails. It must not return: a yes would make yes_answers 2, and a no would let
// reached_end become true.
void KeepRunningWhilePaused(BenchContext& b) {
  probe.loop_line = __LINE__ + 1;
  while (b.KeepRunning()) {
    ++probe.yes_answers;
    b.PauseClock();
  }
  probe.reached_end = true;
}

TEST_F(BenchContextTest, KeepRunningWhilePausedFailsAndEndsTheFunction) {
  auto bench = Make(KeepRunningWhilePaused, Fixed(10));
  bench->Call(1);
  EXPECT_TRUE(bench->failed());
  EXPECT_EQ(probe.yes_answers, 1);
  EXPECT_FALSE(probe.reached_end);
  EXPECT_EQ(bench->log(), "    bench_context_test.cc:" + std::to_string(probe.loop_line) +
                              ": KeepRunning called while the clock was paused\n");
}

// Each round resumes the clock before the next KeepRunning, which would otherwise fail. The
// allocation falls between pause and resume, so fifty rounds leave the counter at 0.
void PausesAndResumesInLoop(BenchContext& b) {
  while (b.KeepRunning()) {
    b.PauseClock();
    AllocateOnce();
    b.ResumeClock();
    ++probe.yes_answers;
  }
}

TEST_F(BenchContextTest, PauseAndResumeInsideTheLoopAreAllowedAndNotCounted) {
  auto bench = Make(PausesAndResumesInLoop, Fixed(50));
  bench->Call(1);
  EXPECT_FALSE(bench->failed());
  EXPECT_EQ(probe.yes_answers, 50);
  EXPECT_EQ(bench->Result().allocations, 0u);
}

void SetUpBeforeLoop(BenchContext& b) {
  AllocateOnce();
  AllocateOnce();
  while (b.KeepRunning()) AllocateOnce();
}

TEST_F(BenchContextTest, LoopMeasuresFromItsFirstKeepRunning) {
  auto bench = Make(SetUpBeforeLoop, Fixed(5));
  bench->Call(1);
  // Seven allocations are made in all; the two before the loop are dropped when the first
  // KeepRunning starts the measurement, which leaves one for each of the 5 rounds.
  EXPECT_EQ(bench->Result().allocations, 5u);
  EXPECT_GE(bench->Result().allocated_bytes, 5u * 16);
}

void RepeatedClockOperations(BenchContext& b) {
  AllocateOnce();   // counted: the clock runs on entry
  b.ResumeClock();  // no effect on a running clock
  AllocateOnce();   // counted
  b.PauseClock();
  AllocateOnce();  // not counted
  b.PauseClock();  // no effect on a paused clock
  b.ResumeClock();
  b.ResumeClock();
  AllocateOnce();  // counted
}

TEST_F(BenchContextTest, SecondPauseOrResumeInARowChangesNothing) {
  // Four allocations are made and the one under the pause is left out, giving 3. If a second pause
  // toggled the clock, or pauses nested, the last allocation would be counted differently.
  auto bench = Make(RepeatedClockOperations, Fixed(1));
  bench->Call(1);
  EXPECT_EQ(bench->Result().allocations, 3u);
}

// The restart wipes the first two allocations, and the clock goes on running, so the third is
// counted and the result is 1.
void RestartsRunningClock(BenchContext& b) {
  AllocateOnce();
  AllocateOnce();
  b.RestartClock();
  AllocateOnce();
}

// Here the restart wipes one allocation and 1 ms, and the clock stays paused. The allocation and
// the millisecond after it are therefore not measured either, and both results are 0.
void RestartsPausedClock(BenchContext& b) {
  AllocateOnce();
  made_up_clock.now += kMillisecond;
  b.PauseClock();
  b.RestartClock();
  AllocateOnce();
  made_up_clock.now += kMillisecond;
}

TEST_F(BenchContextTest, RestartZeroesCountersAndKeepsTheClockState) {
  auto running = Make(RestartsRunningClock, Fixed(1));
  running->Call(1);
  EXPECT_EQ(running->Result().allocations, 1u);

  auto paused = MakeOnMadeUpClock(RestartsPausedClock, Fixed(1));
  paused->Call(1);
  EXPECT_EQ(paused->Result().allocations, 0u);
  EXPECT_EQ(paused->Result().measured_ns, 0);
}

// Never moves the made-up clock and has no loop over the count, so even a count of a billion
// returns at once with zero time measured.
void RecordsCountWithoutTime(BenchContext& b) { probe.counts.push_back(b.IterationCount()); }

void MicrosecondPerIteration(BenchContext& b) {
  probe.counts.push_back(b.IterationCount());
  made_up_clock.now += b.IterationCount() * kMicrosecond;
}

// Records the count before it aborts, so the call that fails still appears in the list.
void AbortsAboveHundred(BenchContext& b) {
  b.PauseClock();
  probe.counts.push_back(b.IterationCount());
  if (b.IterationCount() > 100) b.AbortTest("count %d is too many", b.IterationCount());
}

TEST_F(BenchContextTest, CountedGrowthFromZeroTimeGoesHundredfoldToTheCap) {
  auto bench = MakeOnMadeUpClock(RecordsCountWithoutTime, Duration(kNanosPerSecond));
  bench->Call(1);
  // Growth starts from what Call(1) measured, so that call has to come first. With no time
  // measured each step is a hundredfold; after 100'000'000 that would be 10'000'000'000, which the
  // cap cuts to 1'000'000'000. The growth ends there although the goal of one second was never
  // met.
  GrowCountedCalls(*bench, Duration(kNanosPerSecond));
  EXPECT_THAT(probe.counts, ElementsAre(1, 100, 10'000, 1'000'000, 100'000'000, 1'000'000'000));
  EXPECT_EQ(bench->Result().count, 1'000'000'000);
}

TEST_F(BenchContextTest, CountedGrowthStopsAtTheFirstCallThatMeasuresTheGoal) {
  auto bench = MakeOnMadeUpClock(MicrosecondPerIteration, Duration(kMillisecond));
  bench->Call(1);
  GrowCountedCalls(*bench, Duration(kMillisecond));
  // 1 µs for one: a hundredfold; 100 µs for 100: 1 ms × 100 / 100 µs + 20 %.
  EXPECT_THAT(probe.counts, ElementsAre(1, 100, 1200));
  // The third call measures 1200 µs, which is at least the 1 ms goal, so no fourth call follows.
  EXPECT_EQ(bench->Result().count, 1200);
  EXPECT_EQ(bench->Result().measured_ns, 1200 * kMicrosecond);
}

TEST_F(BenchContextTest, CountedFixedCountMakesOneFurtherCall) {
  auto hundred = Make(RecordsCountWithoutTime, Fixed(100));
  hundred->Call(1);
  GrowCountedCalls(*hundred, Fixed(100));
  // A fixed count is reached in one step, with no sizes tried in between.
  EXPECT_THAT(probe.counts, ElementsAre(1, 100));
  EXPECT_EQ(hundred->Result().count, 100);

  // SetUp runs once for the whole test, so the counts are cleared by hand between the three
  // contexts.
  probe.counts.clear();
  auto once = Make(RecordsCountWithoutTime, Fixed(1));
  once->Call(1);
  GrowCountedCalls(*once, Fixed(1));
  // The first call already ran the count asked for, so growth adds no call.
  EXPECT_THAT(probe.counts, ElementsAre(1));

  // The cap limits growth only, not a fixed count.
  probe.counts.clear();
  auto above_cap = Make(RecordsCountWithoutTime, Fixed(2'000'000'000));
  above_cap->Call(1);
  GrowCountedCalls(*above_cap, Fixed(2'000'000'000));
  EXPECT_THAT(probe.counts, ElementsAre(1, 2'000'000'000));
}

TEST_F(BenchContextTest, CountedGrowthStopsAtTheFirstFailedCall) {
  // An hour cannot be reached on a clock that stands still, so only the failure can end the growth
  // before the cap. Without that stop the list would go on with 1'000'000.
  auto bench = MakeOnMadeUpClock(AbortsAboveHundred, Duration(3600 * kNanosPerSecond));
  bench->Call(1);
  GrowCountedCalls(*bench, Duration(3600 * kNanosPerSecond));
  EXPECT_THAT(probe.counts, ElementsAre(1, 100, 10'000));
  EXPECT_TRUE(bench->failed());
  EXPECT_THAT(bench->log(), HasSubstr(": count 10000 is too many\n"));
}

void Throws(BenchContext& b) {
  b.LogLine("before the throw");
  throw std::runtime_error("boom");
}

TEST_F(BenchContextTest, OtherExceptionsComeBackAsPanicText) {
  auto bench = Make(Throws, Fixed(1));
  // The text of the exception comes back as the return value. The failure flag stays clear, and
  // the line logged before the throw is kept.
  EXPECT_EQ(RunPreliminaryCall(*bench), std::optional<std::string>("boom"));
  EXPECT_THAT(bench->log(), HasSubstr(": before the throw\n"));
  EXPECT_FALSE(bench->failed());
}

TEST_F(BenchContextTest, AbortOnItsOwnTaskIsAFailureNotAPanic) {
  auto bench = Make(AbortsAboveHundred, Fixed(1000));
  EXPECT_EQ(RunPreliminaryCall(*bench), std::nullopt);
  // The preliminary call runs with a count of 1, which is not above 100, so nothing aborts yet.
  // MeasureRun then calls with 1000, which aborts: that sets the failure flag but still returns no
  // panic text.
  EXPECT_FALSE(bench->failed());
  EXPECT_EQ(MeasureRun(*bench, Fixed(1000)), std::nullopt);
  EXPECT_TRUE(bench->failed());
}

// The function used KeepRunning, so its preliminary call already holds the full measurement and
// MeasureRun must not repeat it. A repeat would bring yes_answers to 14.
TEST_F(BenchContextTest, SelfSizingRunIsMeasuredByItsPreliminaryCall) {
  auto bench = Make(CountingLoop, Fixed(7));
  EXPECT_EQ(RunPreliminaryCall(*bench), std::nullopt);
  EXPECT_EQ(MeasureRun(*bench, Fixed(7)), std::nullopt);
  EXPECT_EQ(probe.yes_answers, 7);  // no second call
  EXPECT_EQ(bench->Result().count, 7);
}

void LogsTwoLines(BenchContext& b) {
  // Holds the line of the LogLine call here, as this function has no loop.
  probe.loop_line = __LINE__ + 1;
  b.LogLine("value %d\nsecond", 7);
}

TEST_F(BenchContextTest, LogLinesGoToTheLogInQuietModeAndOutAtOnceOtherwise) {
  auto quiet = Make(LogsTwoLines, Fixed(1));
  quiet->Call(1);
  const std::string line = std::to_string(probe.loop_line);
  // The place is written once, before the first line; text after a line break gets eight spaces
  // instead.
  EXPECT_EQ(quiet->log(), "    bench_context_test.cc:" + line + ": value 7\n        second\n");

  StringSink out;
  // With a sink in the settings the same bytes go there and the context's own log stays empty.
  auto verbose = Make(LogsTwoLines, Fixed(1), BenchLogSettings{&out, false});
  verbose->Call(1);
  EXPECT_EQ(verbose->log(), "");
  EXPECT_EQ(out.text(), "    bench_context_test.cc:" + line + ": value 7\n        second\n");
}

}  // namespace
}  // namespace runner
