#include "runner/testing/run_state.h"

#include <unistd.h>

namespace runner {

void RunState::WaitUnlessFrozen(std::unique_lock<std::mutex>& lock) {
  if (!frozen_) return;
  lock.unlock();
  // The process ends once the report is written; pause() lets this thread
  // answer the report's request for its stack meanwhile.
  for (;;) pause();
}

void RunState::EnterRunning(const std::string& name, MonoClock::time_point start) {
  std::unique_lock lock(mutex_);
  WaitUnlessFrozen(lock);
  running_.emplace(name, start);
}

void RunState::LeaveRunning(const std::string& name) {
  std::unique_lock lock(mutex_);
  WaitUnlessFrozen(lock);
  auto it = running_.find(name);
  if (it != running_.end()) running_.erase(it);
}

std::vector<RunState::Running> RunState::FreezeRunning() {
  std::lock_guard lock(mutex_);
  frozen_ = true;
  std::vector<Running> out;
  for (const auto& [name, start] : running_) out.push_back({name, start});
  return out;
}

}  // namespace runner
