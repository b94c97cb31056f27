#include "platform/blocking_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void WaitWritable(int fd) {
  pollfd wanted{fd, POLLOUT, 0};
  // POLLERR or POLLHUP also end the wait: the next write then fails.
  while (::poll(&wanted, 1, -1) < 0 && errno == EINTR) {
  }
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        WaitWritable(fd);
        continue;
      }
      return false;
    }
    if (n == 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform
