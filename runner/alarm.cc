#include "runner/alarm.h"

#include <algorithm>

#include "platform/crash_report.h"
#include "runner/core/trace_recorder.h"
#include "runner/text/duration_text.h"

namespace runner {

std::string TimeoutMessage(std::int64_t timeout_ns, const std::vector<RunState::Running>& running,
                           MonoClock::time_point now) {
  std::string message = "test timed out after " + DurationText(timeout_ns);
  if (running.empty()) return message;
  std::vector<std::string> entries;
  for (const auto& r : running) {
    const std::int64_t ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - r.start).count();
    // Nearest whole second, halves rounding up.
    const std::int64_t rounded = (ns + 500'000'000) / 1'000'000'000 * 1'000'000'000;
    entries.push_back(r.name + " (" + DurationText(rounded) + ")");
  }
  std::sort(entries.begin(), entries.end());
  message += "\nrunning tests:";
  for (const auto& e : entries) message += "\n\t" + e;
  return message;
}

MonoClock::time_point AlarmDeadline(MonoClock::time_point now, std::int64_t timeout_ns) {
  const MonoClock::rep room =
      MonoClock::time_point::max().time_since_epoch().count() - now.time_since_epoch().count();
  if (timeout_ns >= room) return MonoClock::time_point::max();
  return now + std::chrono::nanoseconds(timeout_ns);
}

void Alarm::Arm(std::int64_t timeout_ns) {
  if (timeout_ns <= 0 || task_.joinable()) return;
  // Fixed here, on the arming thread: however late the alarm's task gets
  // to run, the time limit counts from now.
  const MonoClock::time_point deadline = AlarmDeadline(MonoClock::now(), timeout_ns);
  if (trace::On()) armed_trace_ns_ = trace::NowNs();
  task_ = std::thread([this, timeout_ns, deadline] { Wait(timeout_ns, deadline); });
}

void Alarm::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopped_cv_.notify_all();
  if (task_.joinable()) task_.join();
}

void Alarm::Wait(std::int64_t timeout_ns, MonoClock::time_point deadline) {
  {
    // An absolute wait on the monotonic clock, which goes on counting while
    // the process is stopped: a deadline that passed meanwhile fires at
    // once on resumption. The predicate form waits again after a spurious
    // wake-up; the deadline of time_point::max() is never reached.
    std::unique_lock lock(mutex_);
    if (stopped_cv_.wait_until(lock, deadline, [this] { return stopped_; })) return;
  }
  // From here on no test starts or ends: the report names the tests that
  // run now and shows the stacks of exactly those.
  const std::vector<RunState::Running> running = state_.FreezeRunning();
  if (trace::On()) {
    trace::NameThisThreadsTrack("alarm");
    trace::Add("test timed out after " + DurationText(timeout_ns), "alarm", armed_trace_ns_,
               trace::NowNs());
  }
  if (before_crash_) before_crash_();
  std::vector<std::string> tasks;
  for (const RunState::Running& r : running) tasks.push_back(r.name);
  platform::CrashWithPanic(TimeoutMessage(timeout_ns, running, MonoClock::now()), &tasks);
}

}  // namespace runner
