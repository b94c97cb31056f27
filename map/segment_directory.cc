#include "map/segment_directory.h"

#include <utility>

#include "map/map_check.h"

namespace korvid::map_internal {
namespace {

// The one entry of every empty directory. Never written: growth first gives
// the map its own entries. A function-local static, because maps are built
// by other files' static initialisers, which may run before this file's.
Segment** EmptyEntries() {
  static Segment* entries[1] = {SentinelSegment()};
  return entries;
}
constexpr std::uint64_t kEmptyGroupCounts[1] = {1};

}  // namespace

SegmentDirectory::SegmentDirectory() noexcept { UseStaticEmptyEntries(); }

SegmentDirectory::SegmentDirectory(std::uint32_t groups) {
  UseStaticEmptyEntries();
  TakeOwnEntries(arena_.Allocate(groups, 0));
}

SegmentDirectory::SegmentDirectory(SegmentDirectory&& other) noexcept
    : arena_(std::move(other.arena_)),
      entries_(other.entries_),
      group_counts_(other.group_counts_),
      index_mask_(other.index_mask_),
      depth_(other.depth_),
      owned_entries_(std::move(other.owned_entries_)),
      owned_group_counts_(std::move(other.owned_group_counts_)),
      owners_(std::move(other.owners_)),
      segments_(std::move(other.segments_)) {
  other.owned_entries_.clear();
  other.owned_group_counts_.clear();
  other.owners_.clear();
  other.segments_.clear();
  other.UseStaticEmptyEntries();
  ++other.generation_;
}

SegmentDirectory& SegmentDirectory::operator=(SegmentDirectory&& other) noexcept {
  if (this != &other) {
    ReleaseAll();
    arena_ = std::move(other.arena_);
    entries_ = other.entries_;
    group_counts_ = other.group_counts_;
    index_mask_ = other.index_mask_;
    depth_ = other.depth_;
    owned_entries_ = std::move(other.owned_entries_);
    owned_group_counts_ = std::move(other.owned_group_counts_);
    owners_ = std::move(other.owners_);
    segments_ = std::move(other.segments_);
    other.owned_entries_.clear();
    other.owned_group_counts_.clear();
    other.owners_.clear();
    other.segments_.clear();
    other.UseStaticEmptyEntries();
    ++other.generation_;
    ++generation_;
  }
  return *this;
}

SegmentDirectory::~SegmentDirectory() { ReleaseAll(); }

void SegmentDirectory::ReleaseAll() noexcept {
  ++generation_;
  for (Segment* segment : segments_) arena_.Release(segment);
  // Swapping with empty vectors is what gives their buffers back.
  std::vector<Segment*>().swap(segments_);
  std::vector<Segment*>().swap(owners_);
  std::vector<Segment*>().swap(owned_entries_);
  std::vector<std::uint64_t>().swap(owned_group_counts_);
  UseStaticEmptyEntries();
}

void SegmentDirectory::UseStaticEmptyEntries() noexcept {
  entries_ = EmptyEntries();
  group_counts_ = kEmptyGroupCounts;
  index_mask_ = 0;
  depth_ = 0;
}

// Leaving the sentinel: the map gets its own one-entry directory.
void SegmentDirectory::TakeOwnEntries(Segment* segment) {
  ++generation_;
  try {
    owned_entries_.assign(1, segment);
    owned_group_counts_.assign(1, segment->groups());
    owners_.assign(1, segment);
    segments_.assign(1, segment);
  } catch (...) {
    owned_entries_.clear();
    owned_group_counts_.clear();
    owners_.clear();
    segments_.clear();
    arena_.Release(segment);
    throw;
  }
  entries_ = owned_entries_.data();
  group_counts_ = owned_group_counts_.data();
}

std::size_t SegmentDirectory::AllocatedBytes() const {
  return arena_.HeldBytes() + owned_group_counts_.capacity() * sizeof(std::uint64_t) +
         (owned_entries_.capacity() + owners_.capacity() + segments_.capacity()) * sizeof(Segment*);
}

void SegmentDirectory::Point(std::size_t index, Segment* segment) {
  const std::size_t step = std::size_t{1} << segment->local_depth();
  for (std::size_t i = index & (step - 1); i < owned_entries_.size(); i += step) {
    owned_entries_[i] = segment;
    owned_group_counts_[i] = segment->groups();
    owners_[i] = segment;
  }
}

void SegmentDirectory::Replace(Segment* old, Segment* grown, std::uint64_t hash) {
  ++generation_;
  if (!HasStorage()) {
    TakeOwnEntries(grown);
    return;
  }
  Point(IndexOf(hash), grown);
  for (Segment*& segment : segments_) {
    if (segment == old) segment = grown;
  }
  arena_.Release(old);
}

void SegmentDirectory::ReserveForSplit(std::uint32_t local_depth) {
  ++generation_;  // the segment list may move
  segments_.reserve(segments_.size() + 1);
  if (local_depth == depth_) {
    const std::size_t count = owned_entries_.size();
    // Each reserve may move its array and the next may throw: the lookup
    // pointers follow at once, so a failure leaves them valid.
    owned_entries_.reserve(2 * count);
    entries_ = owned_entries_.data();
    owned_group_counts_.reserve(2 * count);
    group_counts_ = owned_group_counts_.data();
    owners_.reserve(2 * count);
  }
}

void SegmentDirectory::SplitInto(Segment* low, Segment* high, std::uint64_t hash) {
  ++generation_;
  KORVID_MAP_CHECK(low->local_depth() == high->local_depth() && low->local_depth() >= 1);
  const std::uint32_t old_depth = low->local_depth() - 1;
  if (old_depth == depth_) {
    // The new index bit is the highest: the upper half starts as a copy.
    // The capacity is reserved, so these appends do not reallocate.
    const std::size_t count = owned_entries_.size();
    KORVID_MAP_CHECK(owned_entries_.capacity() >= 2 * count && owners_.capacity() >= 2 * count &&
                     owned_group_counts_.capacity() >= 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
      owned_entries_.push_back(owned_entries_[i]);
      owned_group_counts_.push_back(owned_group_counts_[i]);
      owners_.push_back(owners_[i]);
    }
    entries_ = owned_entries_.data();
    group_counts_ = owned_group_counts_.data();
    ++depth_;
    index_mask_ = (index_mask_ << 1) | 1;
  }
  const std::size_t prefix = IndexOf(hash) & ((std::size_t{1} << old_depth) - 1);
  Point(prefix, low);
  Point(prefix | (std::size_t{1} << old_depth), high);
  segments_.push_back(high);
}

void SegmentDirectory::ClearSegments() {
  if (!HasStorage()) return;
  ++generation_;
  for (Segment* segment : segments_) segment->MarkCleared();
  for (Segment*& entry : owned_entries_) entry = SentinelSegment();
  for (std::uint64_t& count : owned_group_counts_) count = 1;
}

bool SegmentDirectory::RestoreCleared(std::uint64_t hash) {
  if (!HasStorage()) return false;
  const std::size_t index = IndexOf(hash);
  Segment* owner = owners_[index];
  if (!owner->cleared()) return false;
  owner->Reset();
  ++generation_;
  Point(index, owner);
  return true;
}

}  // namespace korvid::map_internal
