// TestContext: the handle of one test (or the unnamed root of a pass) with
// the state the run sequence and the report keep about it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "runner/core/log_call.h"
#include "runner/testing/report_settings.h"
#include "runner/testing/run_state.h"
#include "runner/text/text_sink.h"
#include "runner/text/verbose_printer.h"

namespace runner {

// What every context of a run shares: settings, streams and run state.
struct RunEnvironment {
  ReportSettings settings;
  TextSink* out = nullptr;  // standard output
  RunState* state = nullptr;
};

class TestContext final : public LogContext {
 public:
  // parent == nullptr makes a root context; printer is null in quiet mode.
  TestContext(std::string name, TestContext* parent, const RunEnvironment& env,
              VerbosePrinter* printer)
      : name_(std::move(name)), parent_(parent), env_(env), printer_(printer) {}

  const std::string& name() const { return name_; }
  TestContext* parent() const { return parent_; }
  bool is_root() const { return parent_ == nullptr; }
  const RunEnvironment& env() const { return env_; }
  VerbosePrinter* printer() const { return printer_; }

  bool failed() const { return failed_.load(std::memory_order_acquire); }
  bool finished() const { return finished_; }
  bool done() const { return done_.load(std::memory_order_acquire); }
  bool ran() const { return ran_.load(std::memory_order_acquire); }

  // Fails the parent chain up to the root first, then this context.
  void Fail();
  void MarkFinished() { finished_ = true; }
  void MarkDone() { done_.store(true, std::memory_order_release); }
  // Marks this context and every context above it as having run.
  void MarkRanUpwards();

  std::string& output_buffer() { return output_buffer_; }
  MonoClock::time_point start() const { return start_; }
  void set_start(MonoClock::time_point t) { start_ = t; }
  std::int64_t duration_ns() const { return duration_ns_; }
  void AddDuration(std::int64_t ns) { duration_ns_ += ns; }

 protected:
  // One log entry: printed at once in verbose and framed mode while the
  // test is not done, otherwise held in its output buffer.
  void AddLogEntry(const std::string& message, const std::source_location& where) override;
  void FailAndFinish() override;

 private:
  const std::string name_;
  TestContext* const parent_;
  const RunEnvironment& env_;
  VerbosePrinter* const printer_;

  std::atomic<bool> failed_{false};
  bool finished_ = false;
  std::atomic<bool> done_{false};
  std::atomic<bool> ran_{false};
  std::string output_buffer_;
  MonoClock::time_point start_{};
  std::int64_t duration_ns_ = 0;
};

}  // namespace runner
