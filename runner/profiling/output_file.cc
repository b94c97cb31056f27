/*
 * Works out where an output file goes and writes all its bytes there, giving any failure as the
 * system's text for errno.
 */
#include "runner/profiling/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runner {

std::string ProfilePath(std::string_view outputdir, std::string_view name) {
  if (outputdir.empty() || name.starts_with('/')) return std::string(name);
  std::string path(outputdir);
  // Both "out" and "out/" with the name "cpu" give "out/cpu".
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

std::optional<std::string> WriteWholeFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  // write may take fewer bytes than it was given, so the loop goes on from the first unwritten
  // byte; an interrupted call is repeated unchanged.
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, so the error of the write is kept first.
      const int error = errno;
      ::close(fd);
      return std::strerror(error);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // A full device or a remote file system may report the failure only here.
  if (::close(fd) != 0) return std::strerror(errno);
  return std::nullopt;
}

}  // namespace runner
