#include "platform/crash_report.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/signal_safe_write.h"
#include "platform/task_stacks.h"

namespace platform {
namespace {

std::atomic<const char*> g_context{nullptr};

void WriteStack() {
  WriteTextToStderr("stack of the crashing task:\n");
  WriteCallerStackToStderr();
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV: segmentation violation";
    case SIGBUS:
      return "SIGBUS: bus error";
    case SIGFPE:
      return "SIGFPE: floating-point exception";
    case SIGILL:
      return "SIGILL: illegal instruction";
    case SIGABRT:
      return "SIGABRT: abort";
    default:
      return "fatal signal";
  }
}

void OnFatalSignal(int sig) {
  WriteTextToStderr("fatal error: unexpected signal ");
  WriteTextToStderr(SignalName(sig));
  WriteTextToStderr("\n");
  if (const char* running = g_context.load(std::memory_order_acquire)) {
    WriteTextToStderr("running: ");
    WriteTextToStderr(running);
    WriteTextToStderr("\n");
  }
  WriteTextToStderr("\n");
  WriteStack();
  _exit(kCrashExitStatus);
}

}  // namespace

void CrashWithPanic(std::string_view message, const std::vector<std::string>* task_names) {
  // Written piece by piece, allocating nothing: the panic may be about
  // memory running out.
  WriteTextToStderr("panic: ");
  for (std::size_t line_end; (line_end = message.find('\n')) != std::string_view::npos;) {
    WriteToStderr(message.data(), line_end + 1);
    WriteTextToStderr("\t");
    message.remove_prefix(line_end + 1);
  }
  WriteToStderr(message.data(), message.size());
  WriteTextToStderr("\n\n");
  WriteStack();
  if (task_names != nullptr) WriteTaskStacks(*task_names);
  _exit(kCrashExitStatus);
}

void InstallFatalSignalHandlers() {
  // The first stack walk loads the unwinder; do it now, not inside a handler.
  WarmUpStackWriting();
  InstallStackRequestHandler();

  // Own stack, so a stack overflow can still be reported; this one serves
  // the main thread, task threads bring their own.
  static char alt_stack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = alt_stack;
  ss.ss_size = sizeof alt_stack;
  sigaltstack(&ss, nullptr);

  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = static_cast<int>(SA_ONSTACK | SA_RESETHAND);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

void SetCrashContext(const char* running) { g_context.store(running, std::memory_order_release); }

}  // namespace platform
