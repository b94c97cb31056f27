#include "platform/signal_safe_write.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstring>

#include "platform/blocking_write.h"

namespace platform {
namespace {

constexpr int kMaxFrames = 64;

}  // namespace

void WriteToStderr(const char* data, std::size_t size) { WriteAll(STDERR_FILENO, data, size); }

void WriteTextToStderr(const char* text) { WriteToStderr(text, std::strlen(text)); }

void WriteCallerStackToStderr() {
  void* frames[kMaxFrames];
  const int depth = backtrace(frames, kMaxFrames);
  // One frame at a time, each once the descriptor can take it: a frame's
  // line is short enough that a writable pipe takes it whole.
  for (int i = 0; i < depth; ++i) {
    WaitWritable(STDERR_FILENO);
    backtrace_symbols_fd(frames + i, 1, STDERR_FILENO);
  }
}

void WarmUpStackWriting() {
  void* frame[1];
  backtrace(frame, 1);
}

}  // namespace platform
