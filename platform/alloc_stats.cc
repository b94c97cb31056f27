// Replaces every form of the global allocation and deallocation functions so
// that all C++ heap traffic is counted. Sizes are the allocator's usable
// sizes, which makes allocation and release agree without a size header.
#include "platform/alloc_stats.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/alloc_sampler.h"

namespace platform {
namespace {

// One cache line each, so counting from several threads does not make the
// counters share a line with anything else.
struct alignas(64) Counter {
  std::atomic<std::uint64_t> value{0};
};
Counter g_allocations;
Counter g_allocated_bytes;
Counter g_released_bytes;
// Below 0 the injected failure is disarmed, at 0 the next request to ask fails, and above 0 this
// is the number of requests still let through.
std::atomic<std::int64_t> g_fail_countdown{-1};

// caller: the return address into the code that asked for the block, for
// the allocation profile's call stacks.
inline void CountIn(void* p, const void* caller) {
  if (p == nullptr) return;
  const std::size_t bytes = malloc_usable_size(p);
  g_allocations.value.fetch_add(1, std::memory_order_relaxed);
  g_allocated_bytes.value.fetch_add(bytes, std::memory_order_relaxed);
  if (AllocSamplingOn()) [[unlikely]]
    SampleAllocation(p, bytes, caller);
}

// Must run before the block is freed: malloc_usable_size needs a live block, and SampleRelease
// knows the block only by its address, which another thread may be handed as soon as it is free.
inline void CountOut(void* p) {
  if (p == nullptr) return;
  g_released_bytes.value.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
  if (AllocSamplingOn()) [[unlikely]]
    SampleRelease(p);
}

// The injected-failure check comes once, before the loop, so a request uses up one count however
// often malloc is retried, and an injected failure throws without calling the new-handler.
void* AllocateOrThrow(std::size_t size, const void* caller) {
  // malloc(0) may return null, which the loop would take for exhausted memory.
  if (size == 0) size = 1;
  if (!AllocationAllowed()) throw std::bad_alloc();
  for (;;) {
    void* p = std::malloc(size);
    if (p != nullptr) {
      CountIn(p, caller);
      return p;
    }
    // Fetched again on each round because a handler may replace or remove itself. One that returns
    // without freeing memory or changing the handler keeps the loop going for as long as malloc
    // fails.
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t align, const void* caller) {
  if (size == 0) size = 1;
  std::size_t alignment = static_cast<std::size_t>(align);
  // posix_memalign takes only powers of two that are multiples of the pointer size: with 8-byte
  // pointers an alignment of 2 becomes 8, while 64 stays.
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  if (!AllocationAllowed()) throw std::bad_alloc();
  for (;;) {
    void* p = nullptr;
    if (posix_memalign(&p, alignment, size) == 0) {
      CountIn(p, caller);
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void Release(void* p) noexcept {
  CountOut(p);
  std::free(p);
}

}  // namespace

void FailAllocationAfter(std::int64_t count) {
  g_fail_countdown.store(count < 0 ? -1 : count, std::memory_order_relaxed);
}

bool AllocationAllowed() {
  // After FailAllocationAfter(2) the calls see 2, 1 and 0: two return true, the third false. If
  // two threads both pass this test at 0, only one gets 0 from fetch_sub; the other gets -1 and is
  // allowed, leaving -2, which still means disarmed.
  if (g_fail_countdown.load(std::memory_order_relaxed) < 0) return true;
  // The allocation that finds the count at 0 fails and leaves it at -1.
  return g_fail_countdown.fetch_sub(1, std::memory_order_relaxed) != 0;
}

AllocStats ReadAllocStats() {
  AllocStats s;
  s.allocations = g_allocations.value.load(std::memory_order_relaxed);
  s.allocated_bytes = g_allocated_bytes.value.load(std::memory_order_relaxed);
  s.live_bytes = s.allocated_bytes - g_released_bytes.value.load(std::memory_order_relaxed);
  return s;
}

// Out of line, so that the return address is in the code that took the
// memory.
[[gnu::noinline]] void RecordAllocation(void* block, std::size_t bytes) {
  // The size is the caller's figure, so RecordRelease must be given the same total for live_bytes
  // to fall back.
  g_allocations.value.fetch_add(1, std::memory_order_relaxed);
  g_allocated_bytes.value.fetch_add(bytes, std::memory_order_relaxed);
  if (AllocSamplingOn()) [[unlikely]] {
    SampleAllocation(block, bytes, __builtin_return_address(0));
  }
}

void RecordRelease(void* block, std::size_t bytes) {
  g_released_bytes.value.fetch_add(bytes, std::memory_order_relaxed);
  if (AllocSamplingOn()) [[unlikely]]
    SampleRelease(block);
}

}  // namespace platform

using platform::AllocateAlignedOrThrow;
using platform::AllocateOrThrow;
using platform::Release;

// The return address is taken in the operator itself and passed down; inside a helper it would
// depend on inlining.
void* operator new(std::size_t size) { return AllocateOrThrow(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) {
  return AllocateOrThrow(size, __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t a) {
  return AllocateAlignedOrThrow(size, a, __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateAlignedOrThrow(size, a, __builtin_return_address(0));
}
// Catching everything turns both std::bad_alloc and whatever a new-handler throws into null; an
// exception leaving this noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return AllocateOrThrow(size, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return AllocateOrThrow(size, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return AllocateAlignedOrThrow(size, a, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return AllocateAlignedOrThrow(size, a, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}

// All forms share Release, since free takes back memory from malloc and posix_memalign alike and
// CountOut asks the allocator for the size.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
