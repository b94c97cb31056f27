// Where segment memory comes from and goes back to. Every byte is visible to
// the process's allocation counters.
#pragma once

#include <cstdint>

#include "map/segment.h"

namespace korvid::map_internal {

// An empty segment of `groups` groups. Throws std::bad_alloc when memory runs out.
Segment* AllocateSegment(std::uint32_t groups, std::uint32_t local_depth);
// REQUIRES: `segment` came from AllocateSegment and is not the sentinel.
void ReleaseSegment(Segment* segment) noexcept;

// The shared storage-less segment of empty maps. Never written.
Segment* SentinelSegment() noexcept;

}  // namespace korvid::map_internal
