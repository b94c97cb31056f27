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

  void EnterRunning(const std::string& name, MonoClock::time_point start);
  void LeaveRunning(const std::string& name);
  std::vector<Running> RunningTests() const;

 private:
  std::atomic<std::uint64_t> failures_{0};
  mutable std::mutex mutex_;
  std::multimap<std::string, MonoClock::time_point> running_;
};

}  // namespace runner
