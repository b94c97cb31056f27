/*
 * Reads the CPU affinity set once, on first use, and answers later questions from that saved list
 * and one atomic limit. Setting the limit moves no thread: each thread narrows itself by calling
 * ApplyProcessorLimitToCurrentThread. The first use has to come before the calling thread is
 * narrowed by other means, or the narrowed set is taken for the start-up one.
 */
#include "platform/processor_limit.h"

#include <sched.h>

#include <atomic>
#include <vector>

namespace platform {
namespace {

struct StartupCpus {
  std::vector<std::size_t> cpus;  // processor numbers of the start-up affinity set, ascending
  StartupCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
      for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
      }
    }
    // When the set cannot be read, processor 0 stands in, so the count is at least 1.
    if (cpus.empty()) cpus.push_back(0);
  }
};

const StartupCpus& Startup() {
  static const StartupCpus startup;
  return startup;
}

std::atomic<std::int64_t> g_limit{0};  // 0: not set yet, meaning the start-up count

}  // namespace

int ProcessorLimitAtStart() { return static_cast<int>(Startup().cpus.size()); }

std::int64_t ProcessorLimit() {
  const std::int64_t limit = g_limit.load(std::memory_order_relaxed);
  return limit > 0 ? limit : ProcessorLimitAtStart();
}

void SetProcessorLimit(std::int64_t limit) {
  if (limit >= 1) g_limit.store(limit, std::memory_order_relaxed);
}

std::vector<int> ProcessorsWithinLimit(std::int64_t limit) {
  const std::vector<std::size_t>& cpus = Startup().cpus;
  std::vector<int> within;
  // With a start-up set of 2, 3, 6, 7 a limit of 2 gives 2 and 3; a limit of 0 or less gives none.
  for (std::size_t i = 0; i < cpus.size() && static_cast<std::int64_t>(i) < limit; ++i) {
    within.push_back(static_cast<int>(cpus[i]));
  }
  return within;
}

void ApplyProcessorLimitToCurrentThread() {
  const std::vector<std::size_t>& cpus = Startup().cpus;
  const auto limit = static_cast<std::uint64_t>(ProcessorLimit());
  cpu_set_t set;
  CPU_ZERO(&set);
  for (std::size_t i = 0; i < cpus.size() && i < limit; ++i) CPU_SET(cpus[i], &set);
  sched_setaffinity(0, sizeof set, &set);  // best effort: a refusal leaves the thread free
}

}  // namespace platform
