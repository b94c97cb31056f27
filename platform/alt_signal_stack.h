// An alternate signal stack for the calling thread. A thread that overflows
// its own stack can only run the fatal-signal handler (and so write a crash
// report) on a stack of its own; every thread needs one, since the setting
// is per thread. Create and destroy the object on the same thread; the
// thread's previous alternate stack, if any, comes back when it goes.
#pragma once

#include <signal.h>

#include <cstddef>

namespace platform {

class AltSignalStack {
 public:
  // Installs the stack; when memory for it cannot be had, the thread keeps
  // what it had (a stack overflow then ends it without a report).
  AltSignalStack();
  ~AltSignalStack();
  AltSignalStack(const AltSignalStack&) = delete;
  AltSignalStack& operator=(const AltSignalStack&) = delete;

 private:
  void* memory_ = nullptr;
  std::size_t size_ = 0;
  stack_t previous_{};
};

}  // namespace platform
