// Memory for large segments in 2 MiB chunks, aligned to 2 MiB and marked for
// transparent huge pages: one page fault maps a whole chunk instead of 512,
// and lookups spread over tens of megabytes stay within the TLB's reach.
//
// Chunks given back are kept in a small process-wide cache (kCachedChunks)
// and handed out again before new ones are mapped, so that maps built and
// dropped in a loop reuse memory that is already faulted in, as a heap
// allocator's free lists do. Cached chunks count as released.
#pragma once

#include <cstddef>

namespace korvid::map_internal {

inline constexpr std::size_t kChunkBytes = std::size_t{2} << 20;  // one x86-64 huge page

// A chunk of kChunkBytes, counted as allocated. Throws std::bad_alloc.
void* TakeChunk();
// Counts the chunk as released; keeps it for reuse or unmaps it.
void GiveBackChunk(void* chunk) noexcept;

// Maps `bytes` (a multiple of kChunkBytes) at a kChunkBytes boundary, marked
// for huge pages; not counted, not cached. Throws std::bad_alloc.
void* MapHugePageAligned(std::size_t bytes);

}  // namespace korvid::map_internal
