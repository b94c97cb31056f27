// Run state shared by the tasks of one process: the failure count and the
// list of running tests that the time-limit alarm reads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace runner {

using MonoClock = std::chrono::steady_clock;

class RunState {
 public:
  struct Running {
    std::string name;
    MonoClock::time_point start;
  };

  void CountFailure() { failures_.fetch_add(1, std::memory_order_relaxed); }
  std::uint64_t failure_count() const { return failures_.load(std::memory_order_relaxed); }

  // Called on the test's own task, once it can answer a request for its
  // stack and while it still can.
  void EnterRunning(const std::string& name, MonoClock::time_point start);
  void LeaveRunning(const std::string& name);

  // The running tests, kept as they are for good: a test that starts or
  // ends afterwards waits (answering stack requests) until the process
  // ends. For the alarm's report, which names the running tests and then
  // shows their stacks: were the list free to change between the two, it
  // could show the stack of a test it does not name, or name one whose
  // task has not started.
  std::vector<Running> FreezeRunning();

 private:
  // Blocks for good when the list is frozen; lock is held on return.
  void WaitUnlessFrozen(std::unique_lock<std::mutex>& lock);

  std::atomic<std::uint64_t> failures_{0};
  std::mutex mutex_;
  bool frozen_ = false;
  std::multimap<std::string, MonoClock::time_point> running_;
};

}  // namespace runner
