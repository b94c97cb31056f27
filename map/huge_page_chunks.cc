#include "map/huge_page_chunks.h"

#include <sys/mman.h>

#include <cstdint>
#include <atomic>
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

// Successive chunks start at different page offsets modulo 2 MiB (a page
// "colour"), and a large region starts at a page boundary only. Chunks
// aligned to 2 MiB repeat the same page offsets chunk after chunk; on the
// machines measured, lookups spread over such chunks ran 1.6 times slower
// than over the same segments at varied offsets (translation caches are
// indexed by those address bits), which costs more than huge pages save.
constexpr std::size_t kPageBytes = 4096;
constexpr std::size_t kColours = kChunkBytes / kPageBytes;
// Odd, so that consecutive chunks walk through every colour before repeating.
constexpr std::size_t kColourStep = 37;
std::atomic<std::size_t> g_next_colour{0};

// Maps `bytes` starting `colour` pages past a 2 MiB boundary, faulted in with
// one call instead of a fault per page.
void* MapColoured(std::size_t bytes, std::size_t colour) {
  const std::size_t offset = colour * kPageBytes;
  const std::size_t padded = bytes + kChunkBytes;
  void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kChunkBytes - 1) & ~(std::uintptr_t{kChunkBytes} - 1);
  std::uintptr_t begin = aligned + offset;
  if (begin + bytes > start + padded) begin -= kChunkBytes;
  if (begin > start) munmap(raw, begin - start);
  const std::uintptr_t end = begin + bytes;
  if (start + padded > end) munmap(reinterpret_cast<void*>(end), start + padded - end);
  void* region = reinterpret_cast<void*>(begin);
#ifdef MADV_POPULATE_WRITE
  // Advice only: on older kernels the pages fault in one by one instead.
  madvise(region, bytes, MADV_POPULATE_WRITE);
#endif
  return region;
}

void* MapAligned(std::size_t bytes) {
  const std::size_t colour =
      g_next_colour.fetch_add(kColourStep, std::memory_order_relaxed) % kColours;
  return MapColoured(bytes, colour);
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
  if (chunk == nullptr) chunk = MapAligned(kChunkBytes);
  platform::RecordAllocation(kChunkBytes);
  return chunk;
}

void GiveBackChunk(void* chunk) noexcept {
  platform::RecordRelease(kChunkBytes);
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

void* MapLargeRegion(std::size_t bytes) {
  if (!platform::AllocationAllowed()) throw std::bad_alloc();
  void* region = MapAligned(bytes);
  platform::RecordAllocation(bytes);
  return region;
}

void UnmapLargeRegion(void* region, std::size_t bytes) noexcept {
  platform::RecordRelease(bytes);
  munmap(region, bytes);
}

}  // namespace korvid::map_internal
