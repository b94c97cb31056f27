// The time-limit alarm: a one-shot timer on a task of its own that ends the
// process with a crash report listing the running tests and the stacks of
// all tasks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runner/testing/run_state.h"

namespace runner {

// "test timed out after %v" plus the sorted running-test entries.
std::string TimeoutMessage(std::int64_t timeout_ns, const std::vector<RunState::Running>& running,
                           MonoClock::time_point now);

// now plus the timeout, or the largest time point when that would not fit:
// a timeout too long to reach never fires.
MonoClock::time_point AlarmDeadline(MonoClock::time_point now, std::int64_t timeout_ns);

class Alarm {
 public:
  // before_crash runs on the alarm's task just before the crash report
  // (the run sequence writes the profiles and stands the exit-0 guard down
  // there).
  Alarm(RunState& state, std::function<void()> before_crash)
      : state_(state), before_crash_(std::move(before_crash)) {}
  ~Alarm() { Stop(); }
  Alarm(const Alarm&) = delete;
  Alarm& operator=(const Alarm&) = delete;

  void Arm(std::int64_t timeout_ns);
  void Stop();

 private:
  void Wait(std::int64_t timeout_ns, MonoClock::time_point deadline);

  RunState& state_;
  std::function<void()> before_crash_;
  std::mutex mutex_;
  std::condition_variable stopped_cv_;
  bool stopped_ = false;
  std::int64_t armed_trace_ns_ = 0;  // when the alarm was armed, on the trace's clock
  std::thread task_;
};

}  // namespace runner
