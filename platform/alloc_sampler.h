// Sampling of the counted allocations for an allocation profile: on average
// one sample every `rate` bytes (a Poisson process over the bytes handed
// out), each with its call stack, and whether the sampled block is still
// live. The counters in alloc_stats.cc call the slow paths below only while
// sampling is on, so that a run without a profile pays one predictable
// branch per allocation and release.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

namespace alloc_sampler_internal {
extern std::atomic<bool> g_on;
}  // namespace alloc_sampler_internal

inline bool AllocSamplingOn() {
  return alloc_sampler_internal::g_on.load(std::memory_order_relaxed);
}

// Starts sampling afresh with a mean interval of rate_bytes; 1 samples
// every allocation. Threads that started before keep the interval they
// were drawing, so start it before the threads whose allocations matter.
void StartAllocSampling(std::int64_t rate_bytes);

// The slow paths. `caller` is the return address into the code that asked
// for the memory: the frames inside the allocation functions, which every
// sample would share, are left out of its stack.
void SampleAllocation(void* block, std::size_t bytes, const void* caller);
void SampleRelease(void* block);

// One call stack with the estimated totals of what was allocated there:
// each sample counts for 1 / (its probability of being sampled) blocks,
// so the totals estimate the whole heap traffic, not just the samples.
struct AllocSite {
  std::vector<std::uintptr_t> stack;  // return addresses, innermost first
  double allocated_objects = 0;
  double allocated_bytes = 0;
  double live_objects = 0;
  double live_bytes = 0;
};

// Stops sampling and returns the sites seen since it started.
std::vector<AllocSite> StopAllocSampling();

}  // namespace platform
