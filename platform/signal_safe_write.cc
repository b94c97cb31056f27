#include "platform/signal_safe_write.h"

#include <execinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr int kMaxFrames = 64;

}  // namespace

void WriteToStderr(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void WriteTextToStderr(const char* text) { WriteToStderr(text, std::strlen(text)); }

void WriteCallerStackToStderr() {
  void* frames[kMaxFrames];
  const int depth = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, depth, STDERR_FILENO);
}

void WarmUpStackWriting() {
  void* frame[1];
  backtrace(frame, 1);
}

}  // namespace platform
