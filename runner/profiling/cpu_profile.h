// The CPU profile of -test.cpuprofile: gperftools' sampling profiler, which
// takes a sample of whichever thread is on a processor 100 times per second
// of CPU time (a process-wide ITIMER_PROF), so every task thread is in it.
#pragma once

#include <optional>
#include <string>

#include "runner/core/result.h"

namespace runner {

class CpuProfile {
 public:
  CpuProfile() = default;
  ~CpuProfile();
  CpuProfile(const CpuProfile&) = delete;
  CpuProfile& operator=(const CpuProfile&) = delete;

  // Starts sampling. Returns the reason when the profiler cannot start.
  std::optional<std::string> Start();

  // Stops sampling and returns the profile in gperftools' format.
  Result<std::string> Stop();

 private:
  int buffer_fd_ = -1;  // the profiler writes here; Stop reads it back
};

}  // namespace runner
