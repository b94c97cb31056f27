#include "platform/crash_report.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

namespace platform {
namespace {

std::atomic<const char*> g_context{nullptr};

// Writes everything, retrying on short writes; errors are dropped because a
// crash report has nowhere else to go. Async-signal-safe.
void WriteRaw(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void WriteText(const char* text) { WriteRaw(text, std::strlen(text)); }

void WriteStack() {
  void* frames[64];
  const int depth = backtrace(frames, 64);
  WriteText("stack of the crashing task:\n");
  backtrace_symbols_fd(frames, depth, STDERR_FILENO);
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
  WriteText("fatal error: unexpected signal ");
  WriteText(SignalName(sig));
  WriteText("\n");
  if (const char* running = g_context.load(std::memory_order_acquire)) {
    WriteText("running: ");
    WriteText(running);
    WriteText("\n");
  }
  WriteText("\n");
  WriteStack();
  _exit(kCrashExitStatus);
}

}  // namespace

void CrashWithPanic(std::string_view message) {
  std::string text = "panic: ";
  for (char c : message) {
    text += c;
    if (c == '\n') text += '\t';
  }
  text += "\n\n";
  WriteRaw(text.data(), text.size());
  WriteStack();
  _exit(kCrashExitStatus);
}

void InstallFatalSignalHandlers() {
  // The first backtrace() loads the unwinder; do it now, not inside a handler.
  void* warm[1];
  backtrace(warm, 1);

  // Own stack, so a stack overflow can still be reported. Each thread that
  // overflows would need its own; the main thread's covers the common case.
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
