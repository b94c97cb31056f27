#include "map/huge_page_chunks.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>

#include "platform/alloc_stats.h"

namespace korvid::map_internal {
namespace {

// Sixteen chunks (32 MiB) cover a 2^20-entry map rebuilt in a loop; a
// larger cache would only hold more memory that no map uses.
constexpr std::size_t kCachedChunks = 16;

struct ChunkCache {
  std::mutex mutex;
  void* chunks[kCachedChunks];
  std::size_t count = 0;
};

ChunkCache& Cache() {
  static ChunkCache cache;
  return cache;
}

}  // namespace

void* TakeChunk() {
  if (!platform::AllocationAllowed()) throw std::bad_alloc();
  void* chunk = nullptr;
  {
    ChunkCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.count > 0) chunk = cache.chunks[--cache.count];
  }
  if (chunk == nullptr) chunk = MapHugePageAligned(kChunkBytes);
  platform::RecordAllocation(chunk, kChunkBytes);
  return chunk;
}

void GiveBackChunk(void* chunk) noexcept {
  platform::RecordRelease(chunk, kChunkBytes);
  {
    ChunkCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.count < kCachedChunks) {
      cache.chunks[cache.count++] = chunk;
      return;
    }
  }
  munmap(chunk, kChunkBytes);
}

// Maps one chunk more than needed and unmaps the misaligned ends.
void* MapHugePageAligned(std::size_t bytes) {
  const std::size_t padded = bytes + kChunkBytes;
  void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kChunkBytes - 1) & ~(std::uintptr_t{kChunkBytes} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + bytes;
  if (start + padded > tail) munmap(reinterpret_cast<void*>(tail), start + padded - tail);
  void* region = reinterpret_cast<void*>(aligned);
  // Advice only: without huge pages the memory still works, with more faults.
  madvise(region, bytes, MADV_HUGEPAGE);
  return region;
}

}  // namespace korvid::map_internal
