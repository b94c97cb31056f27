#include "runner/core/task_launcher.h"

#include <thread>

#include "platform/crash_report.h"
#include "platform/processor_limit.h"

namespace runner {

void RunOnOwnTask(const std::string& name, const std::function<void()>& body) {
  std::thread task([&] {
    platform::ApplyProcessorLimitToCurrentThread();
    platform::SetCrashContext(name.c_str());
    body();
    platform::SetCrashContext(nullptr);
  });
  task.join();
}

}  // namespace runner
