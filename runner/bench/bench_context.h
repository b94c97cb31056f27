// BenchContext: the handle of one benchmark run. Benchmark functions use its
// clock operations and either run IterationCount() iterations (counted form)
// or loop while KeepRunning() answers yes (self-sizing form); the runner
// calls the function through Call() and reads the result afterwards.
//
// Under callgrind, instruction and cache counting follows the clock: it is
// collected while the clock runs and zeroed where the measured time is.
//
// Invariant: common_path_limit_ is loop_target_ while the clock runs and 0
// while it is paused, so KeepRunning's single comparison also sends a call
// made on a paused clock to the out-of-line decision.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "runner/bench/bench_clock.h"
#include "runner/bench/bench_report.h"
#include "runner/cli/run_options.h"
#include "runner/core/entries.h"
#include "runner/core/log_call.h"
#include "runner/text/text_sink.h"

namespace runner {

// Where a benchmark's log lines go.
struct BenchLogSettings {
  // Verbose and framed mode: each decorated line is written here at once and
  // the handle's log stays empty. Quiet mode (nullptr): lines go to the log.
  TextSink* verbose_out = nullptr;
  bool full_paths = false;
};

class BenchContext final : public LogContext {
 public:
  // goal is the bench time, which the self-sizing loop sizes itself by;
  // every clock operation reads clock.
  BenchContext(std::string name, BenchFunction function, DurationOrCount goal,
               BenchLogSettings log_settings, BenchClock& clock = SteadyBenchClock())
      : name_(std::move(name)),
        function_(function),
        goal_(goal),
        log_settings_(log_settings),
        clock_(clock) {}

  BenchContext(const BenchContext&) = delete;
  BenchContext& operator=(const BenchContext&) = delete;

  // --- For benchmark functions.

  // Counted form: the iterations this call must run. Self-sizing form: 0
  // inside the loop, the loop's total once KeepRunning has answered no.
  std::int64_t IterationCount() const { return iteration_count_; }

  // Zeroes the measured time and allocation counters; a running clock keeps
  // running from now, a paused one stays paused.
  void RestartClock();

  // Stops the clock and adds the time and allocations since it started.
  // The clock is read before the allocation counters, so their read is not
  // measured. No effect on a paused clock.
  void PauseClock();

  // Starts the clock; the allocation counters are read before the clock,
  // so their read is not measured. No effect on a running clock.
  void ResumeClock();

  // The self-sizing loop's predicate. The common path is one comparison and
  // one increment; everything else is decided out of line. Calling it while
  // the clock is paused fails the benchmark and ends its function.
  bool KeepRunning(std::source_location where = std::source_location::current()) {
    if (loop_index_ < common_path_limit_) {
      ++loop_index_;
      return true;
    }
    return DecideKeepRunning(where);
  }

  // --- For the runner.

  // One call of the function with IterationCount() == n, the clock running
  // from zero on entry and paused on return. AbortTest is caught here; any
  // other exception propagates after the clock is paused.
  void Call(std::int64_t n);

  const std::string& name() const { return name_; }
  // The trace track of the tasks that call the function: the name of the
  // run they measure, once the runner has set it; name() before.
  const std::string& track_name() const { return track_name_.empty() ? name_ : track_name_; }
  void set_track_name(std::string track_name) { track_name_ = std::move(track_name); }
  // The processor the runner's tasks for this handle are pinned to; -1
  // leaves them to the processor limit.
  int processor() const { return processor_; }
  void set_processor(int processor) { processor_ = processor; }
  // The processor the last call began on (-1 before the first call, or
  // when the system cannot tell).
  int call_processor() const { return call_processor_; }
  bool failed() const { return failed_; }
  // Decorated lines logged in quiet mode, behind four spaces each.
  const std::string& log() const { return log_; }
  // The last call entered the self-sizing loop.
  bool used_loop() const { return loop_target_ != 0; }
  std::int64_t measured_ns() const { return measured_ns_; }
  // IterationCount, measured time and allocations as they stand now.
  BenchResult Result() const;

 protected:
  void AddLogEntry(const std::string& message, const std::source_location& where) override;
  void FailAndFinish() override;

 private:
  bool DecideKeepRunning(std::source_location where);
  // Pauses the clock as of the reading now_ns and ends the loop.
  bool StopLoop(std::int64_t now_ns);
  void PauseClockAt(std::int64_t now_ns);
  void StopClockAtCallEnd();
  // Records the function's pause that began at trace_pause_start_ns_.
  void EndTracedPause();

  const std::string name_;
  std::string track_name_;
  int processor_ = -1;
  int call_processor_ = -1;
  const BenchFunction function_;
  const DurationOrCount goal_;
  const BenchLogSettings log_settings_;
  BenchClock& clock_;

  // The two counters of KeepRunning's common path, kept together.
  std::uint64_t loop_index_ = 0;
  std::uint64_t common_path_limit_ = 0;

  std::int64_t iteration_count_ = 0;
  std::uint64_t loop_target_ = 0;  // 0: the loop has not started in this call
  bool loop_finished_ = false;
  std::source_location loop_site_{};  // where the loop's first KeepRunning was called

  bool running_ = false;
  std::int64_t trace_pause_start_ns_ = -1;  // a pause the function made, while traced
  std::int64_t start_ns_ = 0;
  std::int64_t measured_ns_ = 0;
  std::uint64_t allocation_baseline_ = 0;
  std::uint64_t byte_baseline_ = 0;
  std::uint64_t allocations_ = 0;
  std::uint64_t allocated_bytes_ = 0;

  bool failed_ = false;
  std::string log_;
};

}  // namespace runner
