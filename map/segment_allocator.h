// Where one map's segments come from and go back to. Every byte is visible
// to the process's allocation counters.
//
//   full-size segments (kSegmentGroups groups)   carved from 2 MiB huge-page
//       chunks that the map owns, kSegmentsPerChunk to a chunk; one released
//       by a split is kept and reused by the next split
//   other segments of more than kLargeSegmentBytes, up to a chunk
//                                                a huge-page chunk of their own
//   other segments of at least kRegionMinBytes   a region (region_cache.h)
//   smaller segments                             operator new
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

class SegmentArena {
 public:
  SegmentArena() noexcept = default;
  SegmentArena(SegmentArena&& other) noexcept;
  SegmentArena& operator=(SegmentArena&& other) noexcept;
  SegmentArena(const SegmentArena&) = delete;
  SegmentArena& operator=(const SegmentArena&) = delete;
  ~SegmentArena();  // gives back every chunk; other segments must be released first

  // An empty segment. Throws std::bad_alloc when memory runs out.
  Segment* Allocate(std::uint32_t groups, std::uint32_t local_depth);
  // REQUIRES: `segment` came from this arena's Allocate.
  void Release(Segment* segment) noexcept;

  std::size_t HeldBytes() const;

 private:
  void GiveBackChunks() noexcept;

  std::vector<void*> chunks_;
  std::vector<Segment*> spare_;               // released full-size segments
  std::uint32_t carved_ = kSegmentsPerChunk;  // segments carved from chunks_.back()
  std::size_t own_bytes_ = 0;                 // segments allocated one by one
};

// The shared storage-less segment of empty maps. Never written.
Segment* SentinelSegment() noexcept;

}  // namespace korvid::map_internal
