// Where one map's segments come from and go back to. Every byte is visible
// to the process's allocation counters.
//
//   full-size segments (kSegmentGroups groups)
//     while the map has fewer than kChunkedSegmentsFrom segments
//                                       a region each (region_cache.h)
//     from then on                      carved from 2 MiB huge-page chunks
//                                       that the map owns, kSegmentsPerChunk
//                                       to a chunk, as many chunks as the
//                                       next burst of splits fills; a region
//                                       each for the rest of the burst
//     released                          a chunk's: kept for the next splits;
//                                       a region: back to the region cache,
//                                       or, once the map holds chunks, one
//                                       kept for the next region segment
//   other segments of more than kLargeSegmentBytes, up to a chunk
//                                       a huge-page chunk of their own
//   other segments of at least kRegionMinBytes
//                                       a region
//   smaller segments                    operator new
//
// A chunk is held whole, so a map of a few full-size segments in chunks
// would hold up to eleven unused segments' worth: 256 bytes per entry at
// 8192 entries. Regions are whole pages of one segment each; chunks pay off
// from a few hundred thousand entries on, where huge pages save the build
// page faults and give lookups the TLB's reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/huge_page_chunks.h"
#include "map/region_cache.h"
#include "map/segment.h"

namespace korvid::map_internal {

inline constexpr std::uint32_t kSegmentsPerChunk =
    static_cast<std::uint32_t>(kChunkBytes / Segment::BytesFor(kSegmentGroups));
// Below this a segment shares the heap with everything else; above it, page
// faults and TLB reach make huge pages worth a mapping of its own.
inline constexpr std::size_t kLargeSegmentBytes = std::size_t{1} << 20;
// Chunks from this many segments on. A burst of splits (they double the
// segment count) takes its chunks whole before it fills them: from 32
// segments (some 280,000 entries) on, the empty slots cost at most 6.7
// bytes per entry, and a map holds at most about 39.7 bytes per entry from
// 4096 entries up; from 16, 39.8 with random keys. The first burst with
// chunks writes into memory that the build has not used before (its old
// segments' regions go back to the cache), the more the later it comes: at
// 32 a 2^20-entry build takes no longer than with chunks for every
// full-size segment.
inline constexpr std::uint32_t kChunkedSegmentsFrom = 32;

class SegmentArena {
 public:
  SegmentArena() noexcept = default;
  SegmentArena(SegmentArena&& other) noexcept;
  SegmentArena& operator=(SegmentArena&& other) noexcept;
  SegmentArena(const SegmentArena&) = delete;
  SegmentArena& operator=(const SegmentArena&) = delete;
  ~SegmentArena();  // gives back every chunk; other segments must be released first

  // An empty segment for a map that holds `map_segments` segments now
  // (the one a split or growth replaces among them). Throws std::bad_alloc
  // when memory runs out.
  Segment* Allocate(std::uint32_t groups, std::uint32_t local_depth, std::size_t map_segments);
  // REQUIRES: `segment` came from this arena's Allocate.
  void Release(Segment* segment) noexcept;

  std::size_t HeldBytes() const;

 private:
  Segment* AllocateFullSize(std::size_t map_segments);
  bool CarvedFromChunk(const Segment* segment) const noexcept;
  void GiveBackSpares() noexcept;  // and the chunks

  std::vector<void*> chunks_;
  std::vector<Segment*> spare_;               // released full-size segments carved from chunks_
  Segment* spare_region_ = nullptr;           // a released full-size region, once chunks_ is used
  std::uint32_t carved_ = kSegmentsPerChunk;  // segments carved from chunks_.back()
  std::size_t own_bytes_ = 0;                 // segments allocated one by one
};

// The shared storage-less segment of empty maps. Never written.
Segment* SentinelSegment() noexcept;

}  // namespace korvid::map_internal
