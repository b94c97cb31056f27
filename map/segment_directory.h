// The directory: 2^depth entries, indexed by the hash's top `depth` bits,
// each naming the segment that holds the keys with those bits. A segment of
// local depth d < depth is named by the 2^(depth - d) neighbouring entries
// that share its top d bits. Doubling the directory splits every entry in
// two, since the new index bit is the lowest.
//
//   top hash bits      entries         segments
//   depth 2              00 --------->  A (local depth 1, top bit 0)
//                        01 ---------/
//                        10 --------->  B (local depth 2)
//                        11 --------->  C (local depth 2)
//
// The hash, read as a fraction of 1, places a key in one ordered sweep over
// the whole map: the segment is its top bits and the home group within the
// segment the bits after them, scaled to the group count. Keys that are
// spread evenly over the hash range (as a multiplying hash spreads
// sequential keys) are spread just as evenly over every segment's groups.
//
// Each entry is two words in two parallel arrays, read with the same index
// at once: the scale G << d (G the segment's group count, d its local
// depth) and the address of group 0 less p * G groups (p the segment's top
// d bits). The high word of hash * scale is then p * G + the home group, so
// a lookup goes from the hash to the home group's tags with one multiply
// and reads no segment header.
//
// An empty directory has one entry pair that names the shared sentinel
// segment, so lookups never test for "no storage". The directory has at
// least two entries, so that the index is a single shift of the hash (by
// 64 - depth, never 64). Clear-all points every entry at the sentinel as
// well and leaves each segment's tags as they are; a segment is reset and
// named again when a key is next set in it, so clear-all costs a few writes
// per segment instead of a pass over the tags. `owners_` keeps the real
// segment of every entry meanwhile.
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

  GroupStorage* HomeGroup(std::uint64_t hash) const {
    const std::size_t index = IndexOf(hash);
    return reinterpret_cast<GroupStorage*>(group_bases_[index] +
                                           ScaleHash(hash, scales_[index]) * sizeof(GroupStorage));
  }
  ProbeStart Locate(std::uint64_t hash) const {
    return ProbeStart{entries_[IndexOf(hash)], HomeGroup(hash)};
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
    return arena_.Allocate(groups, local_depth, segments_.size());
  }
  void DiscardSegment(Segment* segment) noexcept { arena_.Release(segment); }

  // Puts `grown` (same local depth, already filled) where `old` was, in
  // every entry that named it, and releases `old`. The sentinel may be
  // replaced this way; it is never released.
  void Replace(Segment* old, Segment* grown, std::uint64_t hash);

  // Makes the room that SplitInto needs for a segment of `local_depth`, so
  // that it cannot fail once keys have moved.
  void ReserveForSplit(std::uint32_t local_depth);

  // Names `low` and `high` (already filled, one bit deeper than `old`) in
  // the halves of `old`'s entries whose next hash bit is 0 and 1, doubling
  // the directory first when needed, and releases `old`. REQUIRES:
  // ReserveForSplit.
  void SplitInto(Segment* old, Segment* low, Segment* high, std::uint64_t hash);

  // Empties every segment; no memory is given back.
  void ClearSegments();

  // The segment whose keys have `hash`'s directory bits, if clear-all left it
  // out of the directory: resets it and names it again. Answers whether it did.
  bool RestoreCleared(std::uint64_t hash);

  // The hash bit that splits a segment of `local_depth`: the one after its
  // top bits.
  static std::uint32_t SplitBit(std::uint64_t hash, std::uint32_t local_depth) {
    return static_cast<std::uint32_t>(hash >> (63 - local_depth)) & 1;
  }

 private:
  std::size_t IndexOf(std::uint64_t hash) const { return hash >> index_shift_; }
  void ReleaseAll() noexcept;
  void UseStaticEmptyEntries() noexcept;
  void TakeOwnEntries(Segment* segment);
  // Names `segment` in the entries that share `index`'s top local-depth bits.
  void Point(std::size_t index, Segment* segment);
  // Names the sentinel in entry `index`, as clear-all leaves it.
  void PointAtSentinel(std::size_t index);

  SegmentArena arena_;
  Segment** entries_;                  // 2^depth entries: the sentinel's, or owned_entries_.data()
  const std::uintptr_t* group_bases_;  // group 0 of each entry's segment, less p * G groups
  const std::uint64_t* scales_;        // G << d of each entry's segment
  std::uint32_t index_shift_;          // 64 - depth
  std::uint32_t depth_;                // at least 1
  std::vector<Segment*> owned_entries_;
  std::vector<std::uintptr_t> owned_group_bases_;
  std::vector<std::uint64_t> owned_scales_;
  std::vector<Segment*> owners_;    // the real segment of each entry
  std::vector<Segment*> segments_;  // each segment once, in the order walks visit them
  std::uint64_t generation_ = 0;
};

}  // namespace korvid::map_internal
