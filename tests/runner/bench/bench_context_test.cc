// BenchContext driven directly: the self-sizing loop and its failures, the
// clock and allocation counters, the counted form's growth, and where log
// lines go. Allocation counts are exact because nothing else allocates
// while a call runs.
#include "runner/bench/bench_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "runner/bench/bench_growth.h"
#include "runner/bench/bench_run.h"

namespace runner {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What the benchmark functions below saw; reset before every test.
struct Probe {
  std::int64_t yes_answers = 0;
  std::int64_t count_before_loop = -1;
  std::int64_t count_inside_loop = -1;
  std::int64_t count_after_loop = -1;
  std::uint_least32_t loop_line = 0;
  bool reached_end = false;
  std::vector<std::int64_t> counts;
};
Probe probe;

// One counted allocation that the compiler cannot elide.
void AllocateOnce() { ::operator delete(::operator new(16)); }

DurationOrCount Fixed(std::int64_t n) { return {0, n, false}; }
DurationOrCount Duration(std::int64_t ns) { return {ns, 0, false}; }

class BenchContextTest : public ::testing::Test {
 protected:
  void SetUp() override { probe = Probe{}; }

  static std::unique_ptr<BenchContext> Make(BenchFunction f, DurationOrCount time,
                                            BenchLogSettings log = {}) {
    return std::make_unique<BenchContext>("BenchmarkProbe", f, time, log);
  }
};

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
  bench->Call(1);
  EXPECT_FALSE(bench->failed());
  EXPECT_TRUE(bench->used_loop());
  EXPECT_EQ(probe.yes_answers, n);
  EXPECT_EQ(probe.count_before_loop, 1);
  EXPECT_EQ(probe.count_inside_loop, 0);
  EXPECT_EQ(probe.count_after_loop, n);
  EXPECT_EQ(bench->Result().count, n);
}

INSTANTIATE_TEST_SUITE_P(Counts, FixedCountLoopTest, ::testing::Values(1, 2, 100, 12345));

TEST_F(BenchContextTest, DurationLoopRunsUntilTheBenchTime) {
  constexpr std::int64_t kGoal = 2'000'000;  // 2 ms
  auto bench = Make(CountingLoop, Duration(kGoal));
  bench->Call(1);
  EXPECT_FALSE(bench->failed());
  EXPECT_GE(bench->Result().measured_ns, kGoal);
  EXPECT_EQ(bench->Result().count, probe.yes_answers);
  EXPECT_GE(probe.yes_answers, 1);
}

void EmptyLoop(BenchContext& b) {
  while (b.KeepRunning()) {
  }
}

TEST_F(BenchContextTest, DurationLoopStopsAtTheGrowthCap) {
  auto bench = Make(EmptyLoop, Duration(3600 * kNanosPerSecond));
  bench->Call(1);
  EXPECT_FALSE(bench->failed());
  EXPECT_EQ(bench->Result().count, kMaxGrownIterations);
}

void LeavesLoopEarly(BenchContext& b) {
  probe.loop_line = __LINE__ + 1;
  while (b.KeepRunning()) break;
}

TEST_F(BenchContextTest, LeavingTheLoopEarlyFailsAtTheLoopsCallSite) {
  auto bench = Make(LeavesLoopEarly, Fixed(10));
  bench->Call(1);
  EXPECT_TRUE(bench->failed());
  EXPECT_EQ(bench->log(), "    bench_context_test.cc:" + std::to_string(probe.loop_line) +
                              ": benchmark function returned before KeepRunning answered no\n");
}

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
  auto bench = Make(RepeatedClockOperations, Fixed(1));
  bench->Call(1);
  EXPECT_EQ(bench->Result().allocations, 3u);
}

void RestartsRunningClock(BenchContext& b) {
  AllocateOnce();
  AllocateOnce();
  b.RestartClock();
  AllocateOnce();
}

void RestartsPausedClock(BenchContext& b) {
  AllocateOnce();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  b.PauseClock();
  b.RestartClock();
  AllocateOnce();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(BenchContextTest, RestartZeroesCountersAndKeepsTheClockState) {
  auto running = Make(RestartsRunningClock, Fixed(1));
  running->Call(1);
  EXPECT_EQ(running->Result().allocations, 1u);

  auto paused = Make(RestartsPausedClock, Fixed(1));
  paused->Call(1);
  EXPECT_EQ(paused->Result().allocations, 0u);
  EXPECT_EQ(paused->Result().measured_ns, 0);
}

void RecordsCountWithoutTime(BenchContext& b) {
  b.PauseClock();  // every call measures next to nothing
  probe.counts.push_back(b.IterationCount());
}

void AbortsAboveHundred(BenchContext& b) {
  b.PauseClock();
  probe.counts.push_back(b.IterationCount());
  if (b.IterationCount() > 100) b.AbortTest("count %d is too many", b.IterationCount());
}

TEST_F(BenchContextTest, CountedGrowthFromZeroTimeGoesHundredfoldToTheCap) {
  auto bench = Make(RecordsCountWithoutTime, Duration(kNanosPerSecond));
  bench->Call(1);
  GrowCountedCalls(*bench);
  EXPECT_THAT(probe.counts, ElementsAre(1, 100, 10'000, 1'000'000, 100'000'000, 1'000'000'000));
  EXPECT_EQ(bench->Result().count, 1'000'000'000);
}

TEST_F(BenchContextTest, CountedFixedCountMakesOneFurtherCall) {
  auto hundred = Make(RecordsCountWithoutTime, Fixed(100));
  hundred->Call(1);
  GrowCountedCalls(*hundred);
  EXPECT_THAT(probe.counts, ElementsAre(1, 100));
  EXPECT_EQ(hundred->Result().count, 100);

  probe.counts.clear();
  auto once = Make(RecordsCountWithoutTime, Fixed(1));
  once->Call(1);
  GrowCountedCalls(*once);
  EXPECT_THAT(probe.counts, ElementsAre(1));

  // The cap limits growth only, not a fixed count.
  probe.counts.clear();
  auto above_cap = Make(RecordsCountWithoutTime, Fixed(2'000'000'000));
  above_cap->Call(1);
  GrowCountedCalls(*above_cap);
  EXPECT_THAT(probe.counts, ElementsAre(1, 2'000'000'000));
}

TEST_F(BenchContextTest, CountedGrowthStopsAtTheFirstFailedCall) {
  auto bench = Make(AbortsAboveHundred, Duration(3600 * kNanosPerSecond));
  bench->Call(1);
  GrowCountedCalls(*bench);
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
  EXPECT_EQ(RunPreliminaryCall(*bench), std::optional<std::string>("boom"));
  EXPECT_THAT(bench->log(), HasSubstr(": before the throw\n"));
  EXPECT_FALSE(bench->failed());
}

TEST_F(BenchContextTest, AbortOnItsOwnTaskIsAFailureNotAPanic) {
  auto bench = Make(AbortsAboveHundred, Fixed(1000));
  EXPECT_EQ(RunPreliminaryCall(*bench), std::nullopt);
  EXPECT_FALSE(bench->failed());
  EXPECT_EQ(MeasureRun(*bench), std::nullopt);
  EXPECT_TRUE(bench->failed());
}

TEST_F(BenchContextTest, SelfSizingRunIsMeasuredByItsPreliminaryCall) {
  auto bench = Make(CountingLoop, Fixed(7));
  EXPECT_EQ(RunPreliminaryCall(*bench), std::nullopt);
  EXPECT_EQ(MeasureRun(*bench), std::nullopt);
  EXPECT_EQ(probe.yes_answers, 7);  // no second call
  EXPECT_EQ(bench->Result().count, 7);
}

void LogsTwoLines(BenchContext& b) {
  probe.loop_line = __LINE__ + 1;
  b.LogLine("value %d\nsecond", 7);
}

TEST_F(BenchContextTest, LogLinesGoToTheLogInQuietModeAndOutAtOnceOtherwise) {
  auto quiet = Make(LogsTwoLines, Fixed(1));
  quiet->Call(1);
  const std::string line = std::to_string(probe.loop_line);
  EXPECT_EQ(quiet->log(), "    bench_context_test.cc:" + line + ": value 7\n        second\n");

  StringSink out;
  auto verbose = Make(LogsTwoLines, Fixed(1), BenchLogSettings{&out, false});
  verbose->Call(1);
  EXPECT_EQ(verbose->log(), "");
  EXPECT_EQ(out.text(), "    bench_context_test.cc:" + line + ": value 7\n        second\n");
}

}  // namespace
}  // namespace runner
