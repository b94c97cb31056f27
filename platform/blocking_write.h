// Writing to a descriptor that may have been left non-blocking by whoever
// opened it: a full pipe means waiting for the reader, not losing the text.
#pragma once

#include <cstddef>

namespace platform {

// Writes all of data to fd, retrying short writes and interrupted calls and
// waiting with poll(2) while the descriptor is not writable. Returns false
// when the descriptor refuses the rest (closed, full device, gone reader).
// Async-signal-safe: it calls only write(2) and poll(2).
bool WriteAll(int fd, const char* data, std::size_t size);

// Waits until fd can take more bytes (or reports an error). Async-signal-safe.
void WaitWritable(int fd);

}  // namespace platform
