/*
 * Reads and sets the calling thread's processor set through the sched calls, where a pid of 0
 * means the calling thread. Pinning is the one-element case of SetCurrentThreadProcessors.
 */
#include "platform/processor_placement.h"

#include <sched.h>

#include <cstddef>

namespace platform {

int CurrentProcessor() { return sched_getcpu(); }

std::vector<int> AllowedProcessors() {
  std::vector<int> processors;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return processors;
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) processors.push_back(static_cast<int>(cpu));
  }
  return processors;
}

bool PinCurrentThreadTo(int processor) {
  const int one[] = {processor};
  return SetCurrentThreadProcessors(one);
}

bool SetCurrentThreadProcessors(std::span<const int> processors) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int processor : processors) {
    // The numbers are checked before the system call, so one bad entry leaves the thread's set
    // untouched.
    if (processor < 0 || processor >= CPU_SETSIZE) return false;
    CPU_SET(static_cast<std::size_t>(processor), &set);
  }
  return !processors.empty() && sched_setaffinity(0, sizeof set, &set) == 0;
}

}  // namespace platform
