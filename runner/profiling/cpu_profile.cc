#include "runner/profiling/cpu_profile.h"

#include <fcntl.h>
#include <gperftools/profiler.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace runner {
namespace {

// ProfilerStop reports its sample counts on standard error, which carries
// only the runner's own messages: that line goes to /dev/null.
void StopProfilerQuietly() {
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int saved_fd = null_fd >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
  std::fflush(stderr);
  if (saved_fd >= 0) ::dup2(null_fd, STDERR_FILENO);
  ProfilerStop();
  std::fflush(stderr);
  if (saved_fd >= 0) {
    ::dup2(saved_fd, STDERR_FILENO);
    ::close(saved_fd);
  }
  if (null_fd >= 0) ::close(null_fd);
}

}  // namespace

CpuProfile::~CpuProfile() {
  if (buffer_fd_ >= 0) ::close(buffer_fd_);
}

std::optional<std::string> CpuProfile::Start() {
  // The profiler writes its file itself and aborts the process when a write
  // fails. It writes into an in-memory file instead; Stop reads that back
  // and the caller writes it to the profile's path, with errors it can
  // report.
  buffer_fd_ = memfd_create("korvid-cpuprofile", MFD_CLOEXEC);
  if (buffer_fd_ < 0) return std::strerror(errno);
  const std::string path = "/proc/self/fd/" + std::to_string(buffer_fd_);
  if (ProfilerStart(path.c_str()) == 0) {
    return "the profiler did not start (is a CPU profile already running?)";
  }
  return std::nullopt;
}

Result<std::string> CpuProfile::Stop() {
  StopProfilerQuietly();
  std::string bytes;
  if (::lseek(buffer_fd_, 0, SEEK_SET) < 0) return Result<std::string>::Error(std::strerror(errno));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(buffer_fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Result<std::string>::Error(std::strerror(errno));
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return Result<std::string>::Ok(std::move(bytes));
}

}  // namespace runner
