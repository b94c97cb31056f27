#include "runner/bench/bench_context.h"

#include "platform/alloc_stats.h"
#include "runner/bench/bench_growth.h"
#include "runner/text/log_entry.h"

namespace runner {
namespace {

constexpr const char* kReturnedBeforeLoopEnd =
    "benchmark function returned before KeepRunning answered no";
constexpr const char* kKeepRunningWhilePaused = "KeepRunning called while the clock was paused";

// Memory is given back as soon as its owner lets go of it, so there is no
// collector to run before a call: nothing left over from an earlier call can
// be freed on the clock's time.
void RunFullCollection() {}

std::int64_t NanosBetween(BenchContext::Clock::time_point from,
                          BenchContext::Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
}

}  // namespace

void BenchContext::RestartClock() {
  measured_ns_ = 0;
  allocations_ = 0;
  allocated_bytes_ = 0;
  if (!running_) return;
  const platform::AllocStats stats = platform::ReadAllocStats();
  allocation_baseline_ = stats.allocations;
  byte_baseline_ = stats.allocated_bytes;
  start_ = Clock::now();
}

void BenchContext::PauseClock() {
  if (!running_) return;
  const Clock::time_point now = Clock::now();
  measured_ns_ += NanosBetween(start_, now);
  const platform::AllocStats stats = platform::ReadAllocStats();
  allocations_ += stats.allocations - allocation_baseline_;
  allocated_bytes_ += stats.allocated_bytes - byte_baseline_;
  running_ = false;
  common_path_limit_ = 0;
}

void BenchContext::ResumeClock() {
  if (running_) return;
  const platform::AllocStats stats = platform::ReadAllocStats();
  allocation_baseline_ = stats.allocations;
  byte_baseline_ = stats.allocated_bytes;
  start_ = Clock::now();
  running_ = true;
  common_path_limit_ = loop_target_;
}

std::int64_t BenchContext::ElapsedNs() const {
  return running_ ? measured_ns_ + NanosBetween(start_, Clock::now()) : measured_ns_;
}

bool BenchContext::DecideKeepRunning(std::source_location where) {
  if (!running_) AbortTest(FormatAt(kKeepRunningWhilePaused, where));
  if (loop_target_ == 0) {
    // First call in this call of the function: the measured interval starts
    // here, so set-up before the loop is not counted.
    loop_target_ = bench_time_.count > 0 ? static_cast<std::uint64_t>(bench_time_.count) : 1;
    loop_site_ = where;
    iteration_count_ = 0;
    RestartClock();
    common_path_limit_ = loop_target_;
    ++loop_index_;
    return true;
  }
  if (bench_time_.count > 0) return StopLoop();
  const std::int64_t elapsed = ElapsedNs();
  const auto target = static_cast<std::int64_t>(loop_target_);
  // Growth cannot go past the cap, so once there the loop ends rather than
  // taking the slow path on every further iteration.
  if (elapsed >= bench_time_.duration_ns || target >= kMaxGrownIterations) return StopLoop();
  loop_target_ =
      static_cast<std::uint64_t>(GrowIterations(bench_time_.duration_ns, target, elapsed, target));
  common_path_limit_ = loop_target_;
  ++loop_index_;
  return true;
}

bool BenchContext::StopLoop() {
  PauseClock();
  iteration_count_ = static_cast<std::int64_t>(loop_target_);
  loop_finished_ = true;
  return false;
}

void BenchContext::Call(std::int64_t n) {
  RunFullCollection();
  iteration_count_ = n;
  loop_target_ = 0;
  loop_index_ = 0;
  loop_finished_ = false;
  common_path_limit_ = 0;
  RestartClock();
  ResumeClock();
  try {
    function_(*this);
  } catch (const AbortSignal&) {
    PauseClock();
    return;
  } catch (...) {
    PauseClock();
    throw;
  }
  PauseClock();
  if (loop_target_ != 0 && !loop_finished_ && !failed_) {
    AddLogEntry(kReturnedBeforeLoopEnd, loop_site_);
    failed_ = true;
  }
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

void BenchContext::FailAndFinish() { failed_ = true; }

}  // namespace runner
