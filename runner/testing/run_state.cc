#include "runner/testing/run_state.h"

namespace runner {

void RunState::EnterRunning(const std::string& name, MonoClock::time_point start) {
  std::lock_guard lock(mutex_);
  running_.emplace(name, start);
}

void RunState::LeaveRunning(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = running_.find(name);
  if (it != running_.end()) running_.erase(it);
}

std::vector<RunState::Running> RunState::RunningTests() const {
  std::lock_guard lock(mutex_);
  std::vector<Running> out;
  for (const auto& [name, start] : running_) out.push_back({name, start});
  return out;
}

}  // namespace runner
