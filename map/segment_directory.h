// The directory: 2^depth entries, indexed by hash bits 12 .. 12+depth-1,
// each naming the segment that holds the keys with those bits. A segment of
// local depth d < depth is named by every entry whose low d index bits are
// its own, 2^(depth - d) entries spaced 2^d apart. Doubling the directory
// appends a copy of it, since the new index bit is the highest.
//
//   hash bits 13,12     entries         segments
//   depth 2              00 --------->  A (local depth 1, bit 12 = 0)
//                        01 --------->  B (local depth 2)
//                        10 ---------/  A
//                        11 --------->  C (local depth 2)
//
// Each entry is two words in two parallel arrays, the segment and its group
// count: a lookup reads both with the same index, at once, and then goes
// straight to the tags without reading the segment's header.
//
// An empty directory has depth 0 and one entry that names the shared
// sentinel segment, so lookups never test for "no storage". Clear-all points
// every entry at the sentinel as well and leaves each segment's tags as they
// are; a segment is reset and named again when a key is next set in it, so
// clear-all costs a few writes per segment instead of a pass over the tags.
// `owners_` keeps the real segment of every entry meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/segment.h"
#include "map/segment_allocator.h"

namespace korvid::map_internal {

// Where a key's probe starts: its segment and its home group.
struct ProbeStart {
  Segment* segment;
  GroupStorage* home;
};

class SegmentDirectory {
 public:
  SegmentDirectory() noexcept;
  // A directory with one empty segment of `groups` groups.
  explicit SegmentDirectory(std::uint32_t groups);
  SegmentDirectory(SegmentDirectory&& other) noexcept;
  SegmentDirectory& operator=(SegmentDirectory&& other) noexcept;
  SegmentDirectory(const SegmentDirectory&) = delete;
  SegmentDirectory& operator=(const SegmentDirectory&) = delete;
  ~SegmentDirectory();

  ProbeStart Locate(std::uint64_t hash) const {
    const std::size_t index = IndexOf(hash);
    return ProbeStart{entries_[index],
                      entries_[index]->group(ScaleHash(hash, group_counts_[index]))};
  }
  Segment* SegmentFor(std::uint64_t hash) const { return entries_[IndexOf(hash)]; }

  std::uint32_t depth() const { return depth_; }
  // Changes whenever segments are replaced, added, released or cleared, so
  // that walks can tell that the segments they hold may be gone.
  const std::uint64_t& generation() const { return generation_; }
  bool HasStorage() const { return !segments_.empty(); }
  const std::vector<Segment*>& segments() const { return segments_; }
  std::size_t AllocatedBytes() const;

  // A segment for this directory, not yet linked into it; and the way back
  // for one that was never linked.
  Segment* NewSegment(std::uint32_t groups, std::uint32_t local_depth) {
    return arena_.Allocate(groups, local_depth);
  }
  void DiscardSegment(Segment* segment) noexcept { arena_.Release(segment); }

  // Puts `grown` (same local depth, already filled) where `old` was, in
  // every entry that named it, and releases `old`. The sentinel may be
  // replaced this way; it is never released.
  void Replace(Segment* old, Segment* grown, std::uint64_t hash);

  // Makes the room that SplitInto needs for a segment of `local_depth`, so
  // that it cannot fail once keys have moved.
  void ReserveForSplit(std::uint32_t local_depth);

  // Names `high` in the half of `low`'s entries whose next hash bit is 1,
  // doubling the directory first when needed. `low` is the segment that was
  // split, both now one directory bit deeper. REQUIRES: ReserveForSplit.
  void SplitInto(Segment* low, Segment* high, std::uint64_t hash);

  // Empties every segment; no memory is given back.
  void ClearSegments();

  // The segment whose keys have `hash`'s directory bits, if clear-all left it
  // out of the directory: resets it and names it again. Answers whether it did.
  bool RestoreCleared(std::uint64_t hash);

  static std::uint32_t SplitBit(std::uint64_t hash, std::uint32_t local_depth) {
    return static_cast<std::uint32_t>(hash >> (kIndexShift + local_depth)) & 1;
  }

 private:
  // Above the tag bits.
  static constexpr int kIndexShift = 12;

  std::size_t IndexOf(std::uint64_t hash) const { return (hash >> kIndexShift) & index_mask_; }
  void ReleaseAll() noexcept;
  void UseStaticEmptyEntries() noexcept;
  void TakeOwnEntries(Segment* segment);
  // Names `segment` in every entry whose low local-depth bits match `index`'s.
  void Point(std::size_t index, Segment* segment);

  SegmentArena arena_;
  Segment** entries_;                  // 2^depth entries: the sentinel's, or owned_entries_.data()
  const std::uint64_t* group_counts_;  // the group count of each entry's segment
  std::uint64_t index_mask_;
  std::uint32_t depth_;
  std::vector<Segment*> owned_entries_;
  std::vector<std::uint64_t> owned_group_counts_;
  std::vector<Segment*> owners_;    // the real segment of each entry
  std::vector<Segment*> segments_;  // each segment once, in the order walks visit them
  std::uint64_t generation_ = 0;
};

}  // namespace korvid::map_internal
