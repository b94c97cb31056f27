#include "runner/exit_guard.h"

#include <atomic>

#include "platform/crash_report.h"

namespace runner {
namespace {
std::atomic<bool> g_armed{false};
}  // namespace

void ArmExitGuard() { g_armed.store(true); }
void DisarmExitGuard() { g_armed.store(false); }

}  // namespace runner

extern "C" [[noreturn]] void __real_exit(int status);

// Every call of exit() in code linked with --wrap=exit lands here first.
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (status == 0 && runner::g_armed.load()) {
    platform::CrashWithPanic("unexpected call to exit(0) during the run");
  }
  __real_exit(status);
}
