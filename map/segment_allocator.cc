#include "map/segment_allocator.h"

#include <new>

#include "map/control_bytes.h"

namespace korvid::map_internal {
namespace {

struct SentinelStorage {
  Segment header{Segment::SentinelTag{}};
  std::uint8_t control[Segment::kWidth] = {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                                           kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                                           kEmpty, kEmpty, kEmpty, kEmpty};
};
static_assert(offsetof(SentinelStorage, control) == Segment::kHeaderBytes);

constinit SentinelStorage g_sentinel;

constexpr std::align_val_t kSegmentAlignment{64};

}  // namespace

Segment* AllocateSegment(std::uint32_t groups, std::uint32_t local_depth) {
  void* memory = ::operator new(Segment::BytesFor(groups), kSegmentAlignment);
  Segment* segment = new (memory) Segment;
  segment->Init(groups, local_depth);
  return segment;
}

void ReleaseSegment(Segment* segment) noexcept {
  ::operator delete(segment, Segment::BytesFor(segment->groups()), kSegmentAlignment);
}

Segment* SentinelSegment() noexcept { return &g_sentinel.header; }

}  // namespace korvid::map_internal
