#include "runner/core/task_launcher.h"

#include <thread>

#include "platform/alt_signal_stack.h"
#include "platform/crash_report.h"
#include "platform/processor_limit.h"
#include "platform/task_stacks.h"

namespace runner {

void RunOnOwnTask(const std::string& name, const std::function<void()>& body) {
  std::thread task([&] {
    // A stack overflow in body is reported like any fatal signal, and a
    // crash report elsewhere can ask this thread for its stack.
    const platform::AltSignalStack signal_stack;
    const platform::TaskStackRegistration stack_registration(name.c_str());
    platform::ApplyProcessorLimitToCurrentThread();
    platform::SetCrashContext(name.c_str());
    body();
    platform::SetCrashContext(nullptr);
  });
  task.join();
}

}  // namespace runner
