#include "map/segment_allocator.h"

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
      carved_(std::exchange(other.carved_, kSegmentsPerChunk)),
      own_bytes_(std::exchange(other.own_bytes_, 0)) {
  other.chunks_.clear();
  other.spare_.clear();
}

SegmentArena& SegmentArena::operator=(SegmentArena&& other) noexcept {
  if (this != &other) {
    GiveBackChunks();
    chunks_ = std::move(other.chunks_);
    spare_ = std::move(other.spare_);
    carved_ = std::exchange(other.carved_, kSegmentsPerChunk);
    own_bytes_ = std::exchange(other.own_bytes_, 0);
    other.chunks_.clear();
    other.spare_.clear();
  }
  return *this;
}

SegmentArena::~SegmentArena() { GiveBackChunks(); }

void SegmentArena::GiveBackChunks() noexcept {
  for (void* chunk : chunks_) GiveBackChunk(chunk);
  std::vector<void*>().swap(chunks_);
  std::vector<Segment*>().swap(spare_);
  carved_ = kSegmentsPerChunk;
}

Segment* SegmentArena::Allocate(std::uint32_t groups, std::uint32_t local_depth) {
  const std::size_t bytes = Segment::BytesFor(groups);
  if (groups == kSegmentGroups) {
    if (!spare_.empty()) {
      Segment* segment = spare_.back();
      spare_.pop_back();
      segment->Init(groups, local_depth);
      return segment;
    }
    if (carved_ == kSegmentsPerChunk) {
      // Room for the spare list first, so that Release never allocates.
      spare_.reserve((chunks_.size() + 1) * kSegmentsPerChunk);
      chunks_.reserve(chunks_.size() + 1);
      chunks_.push_back(TakeChunk());
      carved_ = 0;
    }
    void* memory = static_cast<char*>(chunks_.back()) + carved_ * bytes;
    ++carved_;
    return MakeSegment(memory, groups, local_depth);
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

void SegmentArena::Release(Segment* segment) noexcept {
  const std::uint32_t groups = segment->groups();
  const std::size_t bytes = Segment::BytesFor(groups);
  if (groups == kSegmentGroups) {
    spare_.push_back(segment);  // capacity reserved when its chunk was taken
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
