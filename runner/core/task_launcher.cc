#include "runner/core/task_launcher.h"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/alt_signal_stack.h"
#include "platform/crash_report.h"
#include "platform/processor_limit.h"
#include "platform/processor_placement.h"
#include "platform/task_stacks.h"
#include "runner/core/trace_recorder.h"

namespace runner {

void RunOnOwnTask(const std::string& name, const std::function<void()>& body,
                  std::string_view track_name, int processor) {
  std::optional<std::thread> task;
  try {
    task.emplace([&] {
      // A stack overflow in body is reported like any fatal signal, and a
      // crash report elsewhere can ask this thread for its stack.
      const platform::AltSignalStack signal_stack;
      const platform::TaskStackRegistration stack_registration(name.c_str());
      if (processor < 0 || !platform::PinCurrentThreadTo(processor)) {
        platform::ApplyProcessorLimitToCurrentThread();
      }
      platform::SetCrashContext(name.c_str());
      if (trace::On()) trace::NameThisThreadsTrack(track_name.empty() ? name : track_name);
      body();
      platform::SetCrashContext(nullptr);
    });
  } catch (const std::exception& e) {
    // The run cannot go on without the task, and the caller has done
    // nothing wrong: the report names what could not start. Formatted into
    // a fixed buffer, since memory may be what ran out.
    char text[512];
    const auto end = fmt::format_to_n(text, sizeof text,
                                      "testing: could not start a task for {}: {}", name, e.what());
    platform::CrashWithPanic(
        std::string_view(text, end.size < sizeof text ? end.size : sizeof text));
  }
  task->join();
}

}  // namespace runner
