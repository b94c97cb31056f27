#include "map/segment_directory.h"

#include <utility>

#include "map/map_check.h"

namespace korvid::map_internal {
namespace {

// The group 0 of the sentinel, as a directory entry's base.
std::uintptr_t SentinelBase() {
  return reinterpret_cast<std::uintptr_t>(SentinelSegment()->group(0));
}

// The sentinel has one group: any scale that maps every hash to group 0.
constexpr std::uint64_t kSentinelScale = 1;

// The entries of every empty directory. Never written: growth first gives
// the map its own entries. Function-local statics, because maps are built
// by other files' static initialisers, which may run before this file's.
Segment** EmptyEntries() {
  static Segment* entries[2] = {SentinelSegment(), SentinelSegment()};
  return entries;
}
const std::uintptr_t* EmptyBases() {
  static const std::uintptr_t bases[2] = {SentinelBase(), SentinelBase()};
  return bases;
}
constexpr std::uint64_t kEmptyScales[2] = {kSentinelScale, kSentinelScale};

}  // namespace

SegmentDirectory::SegmentDirectory() noexcept { UseStaticEmptyEntries(); }

SegmentDirectory::SegmentDirectory(std::uint32_t groups) {
  UseStaticEmptyEntries();
  TakeOwnEntries(arena_.Allocate(groups, 0, 0));
}

SegmentDirectory::SegmentDirectory(SegmentDirectory&& other) noexcept
    : arena_(std::move(other.arena_)),
      entries_(other.entries_),
      group_bases_(other.group_bases_),
      scales_(other.scales_),
      index_shift_(other.index_shift_),
      depth_(other.depth_),
      owned_entries_(std::move(other.owned_entries_)),
      owned_group_bases_(std::move(other.owned_group_bases_)),
      owned_scales_(std::move(other.owned_scales_)),
      owners_(std::move(other.owners_)),
      segments_(std::move(other.segments_)) {
  other.owned_entries_.clear();
  other.owned_group_bases_.clear();
  other.owned_scales_.clear();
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
    group_bases_ = other.group_bases_;
    scales_ = other.scales_;
    index_shift_ = other.index_shift_;
    depth_ = other.depth_;
    owned_entries_ = std::move(other.owned_entries_);
    owned_group_bases_ = std::move(other.owned_group_bases_);
    owned_scales_ = std::move(other.owned_scales_);
    owners_ = std::move(other.owners_);
    segments_ = std::move(other.segments_);
    other.owned_entries_.clear();
    other.owned_group_bases_.clear();
    other.owned_scales_.clear();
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
  std::vector<std::uintptr_t>().swap(owned_group_bases_);
  std::vector<std::uint64_t>().swap(owned_scales_);
  UseStaticEmptyEntries();
}

void SegmentDirectory::UseStaticEmptyEntries() noexcept {
  entries_ = EmptyEntries();
  group_bases_ = EmptyBases();
  scales_ = kEmptyScales;
  depth_ = 1;
  index_shift_ = 63;
}

// Leaving the sentinel: the map gets its own two-entry directory.
void SegmentDirectory::TakeOwnEntries(Segment* segment) {
  ++generation_;
  try {
    owned_entries_.assign(2, segment);
    owned_group_bases_.assign(2, 0);
    owned_scales_.assign(2, 0);
    owners_.assign(2, segment);
    segments_.assign(1, segment);
  } catch (...) {
    owned_entries_.clear();
    owned_group_bases_.clear();
    owned_scales_.clear();
    owners_.clear();
    segments_.clear();
    arena_.Release(segment);
    throw;
  }
  entries_ = owned_entries_.data();
  group_bases_ = owned_group_bases_.data();
  scales_ = owned_scales_.data();
  Point(0, segment);
}

std::size_t SegmentDirectory::AllocatedBytes() const {
  return arena_.HeldBytes() + owned_group_bases_.capacity() * sizeof(std::uintptr_t) +
         owned_scales_.capacity() * sizeof(std::uint64_t) +
         (owned_entries_.capacity() + owners_.capacity() + segments_.capacity()) * sizeof(Segment*);
}

void SegmentDirectory::Point(std::size_t index, Segment* segment) {
  const std::uint32_t local_depth = segment->local_depth();
  KORVID_MAP_CHECK(local_depth <= depth_);
  const std::uint32_t below = depth_ - local_depth;  // index bits the segment does not decide
  const std::size_t first = index >> below << below;
  const std::size_t prefix = index >> below;
  const std::uint64_t groups = segment->groups();
  // Unsigned arithmetic: the bias may wrap, the sum with the scaled hash
  // comes back to the segment's own groups.
  const std::uintptr_t base =
      reinterpret_cast<std::uintptr_t>(segment->group(0)) - prefix * groups * sizeof(GroupStorage);
  for (std::size_t i = first; i < first + (std::size_t{1} << below); ++i) {
    owned_entries_[i] = segment;
    owned_group_bases_[i] = base;
    owned_scales_[i] = groups << local_depth;
    owners_[i] = segment;
  }
}

void SegmentDirectory::PointAtSentinel(std::size_t index) {
  owned_entries_[index] = SentinelSegment();
  owned_group_bases_[index] = SentinelBase();
  owned_scales_[index] = kSentinelScale;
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
    owned_group_bases_.reserve(2 * count);
    group_bases_ = owned_group_bases_.data();
    owned_scales_.reserve(2 * count);
    scales_ = owned_scales_.data();
    owners_.reserve(2 * count);
  }
}

namespace {

// Doubles an index array in place: entry i becomes entries 2i and 2i + 1.
// The capacity is reserved, so the resize does not reallocate.
template <class T>
void SplitEveryEntry(std::vector<T>& entries) {
  const std::size_t count = entries.size();
  KORVID_MAP_CHECK(entries.capacity() >= 2 * count);
  entries.resize(2 * count);
  for (std::size_t i = count; i-- > 0;) {
    entries[2 * i + 1] = entries[i];
    entries[2 * i] = entries[i];
  }
}

}  // namespace

void SegmentDirectory::SplitInto(Segment* old, Segment* low, Segment* high, std::uint64_t hash) {
  ++generation_;
  KORVID_MAP_CHECK(low->local_depth() == high->local_depth() &&
                   low->local_depth() == old->local_depth() + 1);
  if (old->local_depth() == depth_) {
    SplitEveryEntry(owned_entries_);
    SplitEveryEntry(owned_group_bases_);
    SplitEveryEntry(owned_scales_);
    SplitEveryEntry(owners_);
    entries_ = owned_entries_.data();
    group_bases_ = owned_group_bases_.data();
    scales_ = owned_scales_.data();
    ++depth_;
    --index_shift_;
  }
  const std::size_t split_bit = std::size_t{1} << (depth_ - low->local_depth());
  const std::size_t index = IndexOf(hash);
  Point(index & ~split_bit, low);
  Point(index | split_bit, high);
  for (Segment*& segment : segments_) {
    if (segment == old) segment = low;
  }
  segments_.push_back(high);  // capacity reserved
  arena_.Release(old);
}

void SegmentDirectory::ClearSegments() {
  if (!HasStorage()) return;
  ++generation_;
  for (Segment* segment : segments_) segment->MarkCleared();
  for (std::size_t i = 0; i < owned_entries_.size(); ++i) PointAtSentinel(i);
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
