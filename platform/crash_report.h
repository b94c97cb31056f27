// Crash reports on standard error, for panics that nothing catches and for
// fatal signals. Both end the process with status 2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kCrashExitStatus = 2;

// Writes "panic: ", the message with a tab after every newline, a blank
// line and the calling thread's stack to standard error; given task names,
// then the main task's stack and those of the registered tasks so named
// (task_stacks.h). Then ends the process with status 2 without running
// exit handlers.
[[noreturn]] void CrashWithPanic(std::string_view message,
                                 const std::vector<std::string>* task_names = nullptr);

// Installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that
// write a crash report naming the signal and the crash context, then end
// the process with status 2, and the handler by which task threads answer
// a request for their stacks. Gives the calling thread an alternate signal
// stack; threads started later need their own (AltSignalStack). Safe to
// call more than once.
void InstallFatalSignalHandlers();

// Text that a crash report names as what was running (for instance the
// test's name). The pointed-to text must stay valid until it is replaced;
// nullptr clears it.
void SetCrashContext(const char* running);

}  // namespace platform
