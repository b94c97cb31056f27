#include "runner/text/text_sink.h"

#include <unistd.h>

#include <cerrno>

namespace runner {

void FdSink::Write(std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a failed write loses the text; the run goes on
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace runner
