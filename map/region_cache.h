// Memory for segments that are too large for the heap to serve well and do
// not share a 2 MiB chunk (segment_allocator.h says which do): whole pages
// from mmap, kept for reuse once released.
//
// glibc serves a block of this size either from the top of its heap, which
// it trims back to the kernel when the block is freed, or from a mapping of
// its own, which it unmaps on free. Either way a map built and dropped in a
// loop (a hinted build of 25000 entries, say) paid a page fault for every
// 4 KiB of its segment on every build: eight times Boost's time for that
// build. Regions given back are kept in a small process-wide cache and handed
// out again for a request of the same size, so maps rebuilt at one size
// reuse memory that is already faulted in. Cached regions count as released.
#pragma once

#include <cstddef>

#include "map/huge_page_chunks.h"

namespace korvid::map_internal {

inline constexpr std::size_t kRegionPageBytes = std::size_t{4} << 10;

// Segments of at least this many bytes come from regions (or chunks).
inline constexpr std::size_t kRegionMinBytes = std::size_t{64} << 10;
// At most this many regions, and this many bytes, wait in the cache; the
// oldest are unmapped first. 32 MiB holds a 2^20-entry hinted map's segment,
// 64 regions the full-size segments that a map built without a hint takes
// from regions (up to 32 at once before it holds chunks, and 12 to 23 at the
// end of each later burst of splits).
inline constexpr std::size_t kCachedRegions = 64;
inline constexpr std::size_t kCachedRegionBytes = std::size_t{32} << 20;

// The size of the region that holds `bytes`: whole 4 KiB pages, or whole
// 2 MiB chunks (aligned and marked for huge pages) from one chunk up.
constexpr std::size_t RegionBytesFor(std::size_t bytes) {
  const std::size_t unit = bytes >= kChunkBytes ? kChunkBytes : kRegionPageBytes;
  return (bytes + unit - 1) / unit * unit;
}

// A region of `bytes` (a value of RegionBytesFor), counted as allocated: a
// cached one of that size if there is one. Throws std::bad_alloc.
void* TakeRegion(std::size_t bytes);
// Counts the region as released; keeps it for reuse or unmaps it.
void GiveBackRegion(void* region, std::size_t bytes) noexcept;

}  // namespace korvid::map_internal
