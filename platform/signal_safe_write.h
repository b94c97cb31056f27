// Writing to standard error from places where nothing else may run: signal
// handlers and a process about to end. Only async-signal-safe calls are
// made; write errors are dropped, since a crash report has nowhere else to
// go.
#pragma once

#include <cstddef>

namespace platform {

// Writes all of data, retrying on short writes and interruptions, and
// waiting for a slow reader when standard error is non-blocking.
void WriteToStderr(const char* data, std::size_t size);

// Writes a NUL-terminated text.
void WriteTextToStderr(const char* text);

// Writes the calling thread's stack, one frame a line. The first call loads
// the unwinder, so call it once early (WarmUpStackWriting), outside any
// signal handler.
void WriteCallerStackToStderr();
void WarmUpStackWriting();

}  // namespace platform
