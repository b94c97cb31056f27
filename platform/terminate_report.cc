#include "platform/terminate_report.h"

#include <exception>
#include <string_view>

#include "platform/crash_report.h"

namespace platform {
namespace {

// The text of what was thrown, without allocating: memory running out is
// a common reason to get here.
[[noreturn]] void ReportTerminate() {
  std::string_view text = "terminate called without an active exception";
  if (std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
      text = e.what();
    } catch (const char* s) {
      text = s != nullptr ? s : "(null)";
    } catch (...) {
      text = "unknown exception (not derived from std::exception)";
    }
  }
  CrashWithPanic(text);
}

void Install() {
  std::set_terminate(ReportTerminate);
  InstallFatalSignalHandlers();
}

// Priority 101, the first one open to programs: before the lab's fixtures,
// which are built by static initialisers of the default priority.
struct InstallBeforeStaticInitialisers {
  InstallBeforeStaticInitialisers() { Install(); }
};
__attribute__((init_priority(101))) const InstallBeforeStaticInitialisers install_early;

}  // namespace

void InstallTerminateReport() { Install(); }

}  // namespace platform
