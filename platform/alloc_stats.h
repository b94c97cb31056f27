// Process-wide heap statistics, kept by the replaced global allocation
// functions (alloc_stats.cc) and by code that allocates outside them
// (RecordAllocation / RecordRelease).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct AllocStats {
  std::uint64_t allocations = 0;      // cumulative count of allocations
  std::uint64_t allocated_bytes = 0;  // cumulative bytes handed out
  std::uint64_t live_bytes = 0;       // bytes handed out and not yet given back
};

// Reads all three counters. They are exact when no other thread allocates
// during the read, which is how the runner and the lab use them.
AllocStats ReadAllocStats();

// Bookkeeping for memory obtained outside operator new (for instance mmap):
// the block's address and size, for the counters and the allocation profile.
void RecordAllocation(void* block, std::size_t bytes);
void RecordRelease(void* block, std::size_t bytes);

// For tests of behaviour under memory exhaustion: after FailAllocationAfter(k)
// the next k allocations succeed and the one after fails as if memory had run
// out (operator new throws std::bad_alloc); then allocation works again.
// A negative k disarms it. Code that allocates outside operator new asks
// AllocationAllowed() first.
void FailAllocationAfter(std::int64_t count);
bool AllocationAllowed();

}  // namespace platform
