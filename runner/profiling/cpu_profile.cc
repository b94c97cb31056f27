#include "runner/profiling/cpu_profile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gperftools/profiler.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace runner {
namespace {

// The profiler is loaded only for a run that asks for a CPU profile: linked
// in, it and its unwinder would be mapped and relocated on every start of
// the program, a few milliseconds of each run's start-up.
struct ProfilerLibrary {
  decltype(&ProfilerStart) start = nullptr;
  decltype(&ProfilerStop) stop = nullptr;
  std::string error;  // why it could not be loaded, if it could not
};

const ProfilerLibrary& LoadProfiler() {
  static const ProfilerLibrary library = [] {
    ProfilerLibrary loaded;
    // Never closed: its signal handler and timer outlive any one profile.
    void* handle = ::dlopen("libprofiler.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* error = ::dlerror();
      loaded.error = std::string("cannot load the profiler: ") + (error ? error : "unknown error");
      return loaded;
    }
    loaded.start = reinterpret_cast<decltype(&ProfilerStart)>(::dlsym(handle, "ProfilerStart"));
    loaded.stop = reinterpret_cast<decltype(&ProfilerStop)>(::dlsym(handle, "ProfilerStop"));
    if (loaded.start == nullptr || loaded.stop == nullptr) {
      loaded.error = "the profiler library lacks ProfilerStart or ProfilerStop";
    }
    return loaded;
  }();
  return library;
}

// ProfilerStop reports its sample counts on standard error, which carries
// only the runner's own messages: that line goes to /dev/null.
void StopProfilerQuietly() {
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int saved_fd = null_fd >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
  std::fflush(stderr);
  if (saved_fd >= 0) ::dup2(null_fd, STDERR_FILENO);
  LoadProfiler().stop();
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
  const ProfilerLibrary& profiler = LoadProfiler();
  if (!profiler.error.empty()) return profiler.error;
  // The profiler writes its file itself and aborts the process when a write
  // fails. It writes into an in-memory file instead; Stop reads that back
  // and the caller writes it to the profile's path, with errors it can
  // report.
  buffer_fd_ = memfd_create("korvid-cpuprofile", MFD_CLOEXEC);
  if (buffer_fd_ < 0) return std::strerror(errno);
  const std::string path = "/proc/self/fd/" + std::to_string(buffer_fd_);
  if (profiler.start(path.c_str()) == 0) {
    return "the profiler did not start (is a CPU profile already running?)";
  }
  return std::nullopt;
}

Result<std::string> CpuProfile::Stop() {
  if (buffer_fd_ < 0) return Result<std::string>::Error("no CPU profile was started");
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
