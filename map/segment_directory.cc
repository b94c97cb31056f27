#include "map/segment_directory.h"

#include <utility>

namespace korvid::map_internal {
namespace {

// The one entry of every empty directory. Never written: growth first gives
// the map its own entries. A function-local static, because maps are built
// by other files' static initialisers, which may run before this file's.
Segment** EmptyEntries() {
  static Segment* entries[1] = {SentinelSegment()};
  return entries;
}

}  // namespace

SegmentDirectory::SegmentDirectory() noexcept { UseStaticEmptyEntries(); }

SegmentDirectory::SegmentDirectory(std::uint32_t groups) {
  UseStaticEmptyEntries();
  Segment* segment = arena_.Allocate(groups, 0);
  try {
    owned_entries_.assign(1, segment);
    segments_.assign(1, segment);
  } catch (...) {
    arena_.Release(segment);
    throw;
  }
  entries_ = owned_entries_.data();
}

SegmentDirectory::SegmentDirectory(SegmentDirectory&& other) noexcept
    : arena_(std::move(other.arena_)),
      entries_(other.entries_),
      shift_(other.shift_),
      owned_entries_(std::move(other.owned_entries_)),
      segments_(std::move(other.segments_)) {
  other.owned_entries_.clear();
  other.segments_.clear();
  other.UseStaticEmptyEntries();
}

SegmentDirectory& SegmentDirectory::operator=(SegmentDirectory&& other) noexcept {
  if (this != &other) {
    ReleaseAll();
    arena_ = std::move(other.arena_);
    entries_ = other.entries_;
    shift_ = other.shift_;
    owned_entries_ = std::move(other.owned_entries_);
    segments_ = std::move(other.segments_);
    other.owned_entries_.clear();
    other.segments_.clear();
    other.UseStaticEmptyEntries();
  }
  return *this;
}

SegmentDirectory::~SegmentDirectory() { ReleaseAll(); }

void SegmentDirectory::ReleaseAll() noexcept {
  for (Segment* segment : segments_) arena_.Release(segment);
  // Swapping with empty vectors is what gives their buffers back.
  std::vector<Segment*>().swap(segments_);
  std::vector<Segment*>().swap(owned_entries_);
  UseStaticEmptyEntries();
}

void SegmentDirectory::UseStaticEmptyEntries() noexcept {
  entries_ = EmptyEntries();
  shift_ = 63;
}

std::size_t SegmentDirectory::AllocatedBytes() const {
  return arena_.HeldBytes() + (owned_entries_.capacity() + segments_.capacity()) * sizeof(Segment*);
}

std::size_t SegmentDirectory::BlockStart(const Segment* segment, std::uint64_t hash) const {
  const std::uint32_t free_bits = depth() - segment->local_depth();
  const std::size_t index = (hash >> 1) >> shift_;
  return (index >> free_bits) << free_bits;
}

void SegmentDirectory::Replace(Segment* old, Segment* grown, std::uint64_t hash) {
  if (!HasStorage()) {
    // Leaving the sentinel: the map gets its own one-entry directory.
    try {
      owned_entries_.assign(1, grown);
      segments_.assign(1, grown);
    } catch (...) {
      arena_.Release(grown);
      throw;
    }
    entries_ = owned_entries_.data();
    return;
  }
  const std::size_t start = BlockStart(old, hash);
  const std::size_t count = std::size_t{1} << (depth() - old->local_depth());
  for (std::size_t i = start; i < start + count; ++i) entries_[i] = grown;
  for (Segment*& segment : segments_) {
    if (segment == old) segment = grown;
  }
  arena_.Release(old);
}

void SegmentDirectory::ReplaceBySplit(Segment* old, Segment* low, Segment* high,
                                      std::uint64_t hash) {
  try {
    segments_.reserve(segments_.size() + 1);
    if (old->local_depth() == depth()) {
      // Each entry becomes two neighbours: the new lowest index bit is the
      // hash bit just below the ones the directory used so far.
      std::vector<Segment*> doubled(owned_entries_.size() * 2);
      for (std::size_t i = 0; i < owned_entries_.size(); ++i) {
        doubled[2 * i] = doubled[2 * i + 1] = owned_entries_[i];
      }
      owned_entries_.swap(doubled);
      entries_ = owned_entries_.data();
      --shift_;
    }
  } catch (...) {
    arena_.Release(low);
    arena_.Release(high);
    throw;
  }
  const std::size_t start = BlockStart(old, hash);
  const std::size_t half = std::size_t{1} << (depth() - old->local_depth() - 1);
  for (std::size_t i = start; i < start + half; ++i) entries_[i] = low;
  for (std::size_t i = start + half; i < start + 2 * half; ++i) entries_[i] = high;
  for (Segment*& segment : segments_) {
    if (segment == old) segment = low;
  }
  segments_.push_back(high);
  arena_.Release(old);
}

void SegmentDirectory::ClearSegments() {
  for (Segment* segment : segments_) segment->Clear();
}

}  // namespace korvid::map_internal
