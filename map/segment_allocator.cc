#include "map/segment_allocator.h"

#include <bit>
#include <cstddef>
#include <new>
#include <utility>

namespace korvid::map_internal {
namespace {

// Laid out as a one-group segment: header, then a group with empty tags and
// no overflow, so every probe of it ends there.
struct SentinelStorage {
  Segment header{Segment::SentinelTag{}};
  GroupStorage group = {};
};
static_assert(offsetof(SentinelStorage, group) == Segment::kHeaderBytes);

constinit SentinelStorage g_sentinel;

constexpr std::align_val_t kSegmentAlignment{64};

// Where a segment that is not full-size lives, and the bytes it holds there.
enum class Source { kOwnChunk, kRegion, kHeap };
struct Placement {
  Source source;
  std::size_t held_bytes;
};

Placement PlacementFor(std::size_t bytes) {
  if (bytes > kLargeSegmentBytes && bytes <= kChunkBytes) return {Source::kOwnChunk, kChunkBytes};
  if (bytes >= kRegionMinBytes) return {Source::kRegion, RegionBytesFor(bytes)};
  return {Source::kHeap, bytes};
}

constexpr std::size_t kFullSizeRegionBytes = RegionBytesFor(Segment::BytesFor(kSegmentGroups));

// The chunks a map of `map_segments` segments may hold: none below
// kChunkedSegmentsFrom, else one fewer than the count's next power of two
// fills. Splits double the segment count in bursts; the last 12 to 23
// segments of a burst take regions, so that no chunk slot stays empty once
// the burst is over, and the map never holds more during a burst than after
// it (each split that fills a chunk's last slots gives a region back, and
// the regions taken after them outweigh those).
std::size_t ChunksToHold(std::size_t map_segments) {
  if (map_segments < kChunkedSegmentsFrom) return 0;
  return std::bit_ceil(map_segments + 1) / kSegmentsPerChunk - 1;
}

Segment* MakeSegment(void* memory, std::uint32_t groups, std::uint32_t local_depth) {
  Segment* segment = new (memory) Segment;
  segment->Init(groups, local_depth);
  return segment;
}

}  // namespace

static_assert(kSegmentsPerChunk >= 1);

SegmentArena::SegmentArena(SegmentArena&& other) noexcept
    : chunks_(std::move(other.chunks_)),
      spare_(std::move(other.spare_)),
      spare_region_(std::exchange(other.spare_region_, nullptr)),
      carved_(std::exchange(other.carved_, kSegmentsPerChunk)),
      own_bytes_(std::exchange(other.own_bytes_, 0)) {
  other.chunks_.clear();
  other.spare_.clear();
}

SegmentArena& SegmentArena::operator=(SegmentArena&& other) noexcept {
  if (this != &other) {
    GiveBackSpares();
    chunks_ = std::move(other.chunks_);
    spare_ = std::move(other.spare_);
    spare_region_ = std::exchange(other.spare_region_, nullptr);
    carved_ = std::exchange(other.carved_, kSegmentsPerChunk);
    own_bytes_ = std::exchange(other.own_bytes_, 0);
    other.chunks_.clear();
    other.spare_.clear();
  }
  return *this;
}

SegmentArena::~SegmentArena() { GiveBackSpares(); }

void SegmentArena::GiveBackSpares() noexcept {
  if (spare_region_ != nullptr) {
    own_bytes_ -= kFullSizeRegionBytes;
    GiveBackRegion(std::exchange(spare_region_, nullptr), kFullSizeRegionBytes);
  }
  for (void* chunk : chunks_) GiveBackChunk(chunk);
  std::vector<void*>().swap(chunks_);
  std::vector<Segment*>().swap(spare_);
  carved_ = kSegmentsPerChunk;
}

Segment* SegmentArena::Allocate(std::uint32_t groups, std::uint32_t local_depth,
                                std::size_t map_segments) {
  const std::size_t bytes = Segment::BytesFor(groups);
  if (groups == kSegmentGroups) {
    Segment* segment = AllocateFullSize(map_segments);
    segment->Init(groups, local_depth);
    return segment;
  }
  const Placement placement = PlacementFor(bytes);
  void* memory = nullptr;
  switch (placement.source) {
    case Source::kOwnChunk:
      memory = TakeChunk();
      break;
    case Source::kRegion:
      memory = TakeRegion(placement.held_bytes);
      break;
    case Source::kHeap:
      memory = ::operator new(bytes, kSegmentAlignment);
      break;
  }
  own_bytes_ += placement.held_bytes;
  return MakeSegment(memory, groups, local_depth);
}

// Memory for a full-size segment, not yet initialised: a spare or an
// uncarved slot of a chunk already held, else a new chunk if the map will
// fill it, else a region (the spare one first).
Segment* SegmentArena::AllocateFullSize(std::size_t map_segments) {
  if (!spare_.empty()) {
    Segment* segment = spare_.back();
    spare_.pop_back();
    return segment;
  }
  if (carved_ == kSegmentsPerChunk && chunks_.size() < ChunksToHold(map_segments)) {
    // Room for the spare list first, so that Release never allocates.
    spare_.reserve((chunks_.size() + 1) * kSegmentsPerChunk);
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(TakeChunk());
    carved_ = 0;
  }
  if (carved_ == kSegmentsPerChunk) {
    if (spare_region_ != nullptr) return std::exchange(spare_region_, nullptr);
    void* memory = TakeRegion(kFullSizeRegionBytes);
    own_bytes_ += kFullSizeRegionBytes;
    return new (memory) Segment;
  }
  void* memory = static_cast<char*>(chunks_.back()) + carved_ * Segment::BytesFor(kSegmentGroups);
  ++carved_;
  return new (memory) Segment;
}

// Some nine chunks per million entries: a scan costs less than a lookup
// structure that Release would have to keep up without allocating.
bool SegmentArena::CarvedFromChunk(const Segment* segment) const noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(segment);
  for (const void* chunk : chunks_) {
    const auto start = reinterpret_cast<std::uintptr_t>(chunk);
    if (address - start < kChunkBytes) return true;
  }
  return false;
}

void SegmentArena::Release(Segment* segment) noexcept {
  const std::uint32_t groups = segment->groups();
  const std::size_t bytes = Segment::BytesFor(groups);
  if (groups == kSegmentGroups) {
    if (CarvedFromChunk(segment)) {
      spare_.push_back(segment);  // capacity reserved when its chunk was taken
    } else if (!chunks_.empty() && spare_region_ == nullptr) {
      spare_region_ = segment;
    } else {
      own_bytes_ -= kFullSizeRegionBytes;
      GiveBackRegion(segment, kFullSizeRegionBytes);
    }
    return;
  }
  const Placement placement = PlacementFor(bytes);
  own_bytes_ -= placement.held_bytes;
  switch (placement.source) {
    case Source::kOwnChunk:
      GiveBackChunk(segment);
      break;
    case Source::kRegion:
      GiveBackRegion(segment, placement.held_bytes);
      break;
    case Source::kHeap:
      ::operator delete(segment, bytes, kSegmentAlignment);
      break;
  }
}

std::size_t SegmentArena::HeldBytes() const {
  return chunks_.size() * kChunkBytes + own_bytes_ + chunks_.capacity() * sizeof(void*) +
         spare_.capacity() * sizeof(Segment*);
}

Segment* SentinelSegment() noexcept { return &g_sentinel.header; }

}  // namespace korvid::map_internal
