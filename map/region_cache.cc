/*
 * Hands out anonymous memory regions and keeps released ones in a process-wide cache, so a later
 * request for the same size can skip mmap. TakeRegion maps only on a miss; GiveBackRegion evicts
 * from the oldest end until both the count and byte limits hold. The mutex covers the cache's
 * bookkeeping, not the mapping of new memory.
 */
#include "map/region_cache.h"

#include <sys/mman.h>

#include <mutex>
#include <new>

#include "map/huge_page_chunks.h"
#include "platform/alloc_stats.h"

namespace korvid::map_internal {
namespace {

struct CachedRegion {
  void* region;
  std::size_t bytes;
};

// Oldest first.
struct RegionCache {
  std::mutex mutex;
  CachedRegion regions[kCachedRegions];
  std::size_t count = 0;
  std::size_t bytes = 0;

  void* TakeExact(std::size_t wanted) {
    for (std::size_t i = count; i-- > 0;) {
      if (regions[i].bytes != wanted) continue;
      void* region = regions[i].region;
      // Closing the gap keeps the order by age: taking B from A, B, C leaves A, C.
      for (std::size_t j = i + 1; j < count; ++j) regions[j - 1] = regions[j];
      --count;
      bytes -= wanted;
      return region;
    }
    return nullptr;
  }
  // REQUIRES: count > 0.
  CachedRegion RemoveOldest() {
    const CachedRegion oldest = regions[0];
    for (std::size_t j = 1; j < count; ++j) regions[j - 1] = regions[j];
    --count;
    bytes -= oldest.bytes;
    return oldest;
  }
};

RegionCache& Cache() {
  static RegionCache cache;
  return cache;
}

void* MapRegion(std::size_t bytes) {
  if (bytes % kChunkBytes == 0) return MapHugePageAligned(bytes);
  void* region = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) throw std::bad_alloc();
  return region;
}

}  // namespace

// A reused region still holds its last user's bytes; only a fresh mapping reads as zero.
void* TakeRegion(std::size_t bytes) {
  if (!platform::AllocationAllowed()) throw std::bad_alloc();
  void* region = nullptr;
  {
    RegionCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    region = cache.TakeExact(bytes);
  }
  if (region == nullptr) region = MapRegion(bytes);
  platform::RecordAllocation(region, bytes);
  return region;
}

void GiveBackRegion(void* region, std::size_t bytes) noexcept {
  platform::RecordRelease(region, bytes);
  // A region over the byte limit could never fit, and the eviction loop below would run past an
  // empty cache.
  if (bytes > kCachedRegionBytes) {
    munmap(region, bytes);
    return;
  }
  // Unmapped outside the lock; at most the whole cache is evicted.
  CachedRegion evicted[kCachedRegions];
  std::size_t evicted_count = 0;
  {
    RegionCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    while (cache.count == kCachedRegions || cache.bytes + bytes > kCachedRegionBytes)
      evicted[evicted_count++] = cache.RemoveOldest();
    cache.regions[cache.count++] = CachedRegion{region, bytes};
    cache.bytes += bytes;
  }
  for (std::size_t i = 0; i < evicted_count; ++i) munmap(evicted[i].region, evicted[i].bytes);
}

}  // namespace korvid::map_internal
