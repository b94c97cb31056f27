/*
 * Measures a benchmark function call by call, summing time and allocations over the intervals in
 * which the clock runs. ResumeClock or RestartClock takes the baselines of an interval, and
 * PauseClockAt adds the differences to the totals. Call resets the loop state, runs the function
 * and stops the clock however the function ends; Result reads the totals afterwards. A self-sizing
 * loop enters DecideKeepRunning when its current target is used up, and there gets a new target or
 * stops.
 */
#include "runner/bench/bench_context.h"

#include "platform/alloc_stats.h"
#include "platform/processor_placement.h"
#include "runner/bench/count_collection.h"
#include "runner/bench/iteration_sizing.h"
#include "runner/core/trace_recorder.h"
#include "runner/text/log_entry.h"

namespace runner {
namespace {

constexpr const char* kReturnedBeforeLoopEnd =
    "benchmark function returned before KeepRunning answered no";
constexpr const char* kKeepRunningWhilePaused = "KeepRunning called while the clock was paused";

}  // namespace

void BenchContext::RestartClock() {
  measured_ns_ = 0;
  allocations_ = 0;
  allocated_bytes_ = 0;
  // A paused clock needs no baselines here: ResumeClock takes them.
  if (!running_) {
    ZeroCounts();
    return;
  }
  const platform::AllocStats stats = platform::ReadAllocStats();
  allocation_baseline_ = stats.allocations;
  byte_baseline_ = stats.allocated_bytes;
  start_ns_ = clock_.NowNs();
  ZeroCounts();
}

void BenchContext::PauseClock() {
  if (!running_) return;
  // Counting stops first, so that reading the clock is not counted.
  StopCountCollection();
  PauseClockAt(clock_.NowNs());
  // The trace's reading comes after the clock's, so it is not measured.
  if (trace::On()) trace_pause_start_ns_ = trace::NowNs();
}

void BenchContext::EndTracedPause() {
  trace::Add("paused", "clock", trace_pause_start_ns_, trace::NowNs());
  trace_pause_start_ns_ = -1;
}

// Closes the interval opened at start_ns_: with 200 ns measured, a start of 1000 and now_ns of
// 1500, the total becomes 700. The clock must be running, or an interval would be added twice.
void BenchContext::PauseClockAt(std::int64_t now_ns) {
  measured_ns_ += now_ns - start_ns_;
  const platform::AllocStats stats = platform::ReadAllocStats();
  allocations_ += stats.allocations - allocation_baseline_;
  allocated_bytes_ += stats.allocated_bytes - byte_baseline_;
  running_ = false;
  common_path_limit_ = 0;
}

void BenchContext::ResumeClock() {
  if (running_) return;
  if (trace_pause_start_ns_ >= 0) [[unlikely]]
    EndTracedPause();
  const platform::AllocStats stats = platform::ReadAllocStats();
  allocation_baseline_ = stats.allocations;
  byte_baseline_ = stats.allocated_bytes;
  start_ns_ = clock_.NowNs();
  // Counting starts after the reads above, which keeps them out of the counts.
  StartCountCollection();
  running_ = true;
  common_path_limit_ = loop_target_;
}

bool BenchContext::DecideKeepRunning(std::source_location where) {
  if (!running_) AbortTest(FormatAt(kKeepRunningWhilePaused, where));
  if (loop_target_ == 0) {
    // First call in this call of the function: the measured interval starts
    // here, so set-up before the loop is not counted.
    loop_target_ = static_cast<std::uint64_t>(NextIterationCount(goal_, 0, 0).value_or(1));
    loop_site_ = where;
    iteration_count_ = 0;
    RestartClock();
    common_path_limit_ = loop_target_;
    ++loop_index_;
    return true;
  }
  // One reading serves the decision and, when the loop ends, the pause.
  StopCountCollection();
  const std::int64_t now_ns = clock_.NowNs();
  // The target is the loop's total, not a further batch: going from 1 to 100 gives 99 more
  // iterations, because loop_index_ is kept.
  const std::optional<std::int64_t> next = NextIterationCount(
      goal_, static_cast<std::int64_t>(loop_target_), measured_ns_ + now_ns - start_ns_);
  if (!next) return StopLoop(now_ns);
  StartCountCollection();
  loop_target_ = static_cast<std::uint64_t>(*next);
  common_path_limit_ = loop_target_;
  ++loop_index_;
  return true;
}

// Uses the reading the decision was based on, so both see the same time. The pause also zeroes
// common_path_limit_, so another KeepRunning call on the paused clock aborts.
bool BenchContext::StopLoop(std::int64_t now_ns) {
  PauseClockAt(now_ns);
  iteration_count_ = static_cast<std::int64_t>(loop_target_);
  loop_finished_ = true;
  return false;
}

void BenchContext::Call(std::int64_t n) {
  trace::ScopedSpan span(name_, "call");
  call_processor_ = platform::CurrentProcessor();
  iteration_count_ = n;
  // Must be 0 before ResumeClock copies it to common_path_limit_, so that the first KeepRunning
  // goes out of line and picks a target.
  loop_target_ = 0;
  loop_index_ = 0;
  loop_finished_ = false;
  common_path_limit_ = 0;
  trace_pause_start_ns_ = -1;
  RestartClock();
  ResumeClock();
  try {
    const AbortScope scope;
    function_(*this);
  } catch (AbortSignal& signal) {
    // Comes first, so that handling the abort is not measured.
    StopClockAtCallEnd();
    signal.MarkDelivered();
    TakeAbortSite();
    if (signal.swallowed()) LogLine(FormatAt(kAbortSwallowed, signal.where()));
    return;
  } catch (...) {
    StopClockAtCallEnd();
    throw;
  }
  StopClockAtCallEnd();
  // Still recorded after a normal return: the function swallowed its abort
  // in a way that could not end it. It has already been marked failed.
  if (const auto site = TakeAbortSite()) {
    LogLine(FormatAt(kAbortSwallowedReturned, *site));
    return;
  }
  // A break out of the loop leaves iteration_count_ at 0, so the call fails; a benchmark already
  // marked failed gets no second message.
  if (loop_target_ != 0 && !loop_finished_ && !failed_) {
    AddLogEntry(kReturnedBeforeLoopEnd, loop_site_);
    failed_ = true;
  }
  if (trace::On()) {
    std::vector<trace::Arg> args{{"n", n}, {"processor", std::int64_t{call_processor_}}};
    if (used_loop()) args.push_back({"iterations", iteration_count_});
    span.End(std::move(args));
  }
}

void BenchContext::StopClockAtCallEnd() {
  if (running_) {
    StopCountCollection();
    PauseClockAt(clock_.NowNs());
  }
  // A pause the function did not resume ends with the call.
  if (trace_pause_start_ns_ >= 0) EndTracedPause();
}

BenchResult BenchContext::Result() const {
  return BenchResult{iteration_count_, measured_ns_, allocations_, allocated_bytes_};
}

void BenchContext::AddLogEntry(const std::string& message, const std::source_location& where) {
  const std::string lines =
      DecorateLogEntry(message, CallSitePrefix(where, log_settings_.full_paths));
  if (log_settings_.verbose_out != nullptr) {
    log_settings_.verbose_out->Write(lines);
  } else {
    log_ += lines;
  }
}

// Nothing resets the flag, so a failure also holds for later calls on this handle.
void BenchContext::FailAndFinish() { failed_ = true; }

}  // namespace runner
