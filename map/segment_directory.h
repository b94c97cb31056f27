// The directory: 2^depth entries, indexed by the top `depth` bits of a hash,
// each pointing at the segment that holds the keys with that prefix. A
// segment of local depth d < depth owns a block of 2^(depth - d) neighbouring
// entries. Besides the directory, the list of distinct segments, in which
// walks and clearing visit them.
//
//   hash 1011...  depth 2     entries         segments
//                              00 --------->  A (local depth 1)
//                              01 ---------/
//                              10 --------->  B (local depth 2)
//                              11 --------->  C (local depth 2)
//
// An empty directory has depth 0 and one entry that points at the shared
// sentinel segment, so lookups never test for "no storage".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/segment.h"
#include "map/segment_allocator.h"

namespace korvid::map_internal {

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

  Segment* SegmentFor(std::uint64_t hash) const { return entries_[(hash >> 1) >> shift_]; }

  std::uint32_t depth() const { return 63 - shift_; }
  bool HasStorage() const { return !segments_.empty(); }
  const std::vector<Segment*>& segments() const { return segments_; }
  std::size_t AllocatedBytes() const;

  // A segment for this directory, not yet linked into it; and the way back
  // for one that was never linked.
  Segment* NewSegment(std::uint32_t groups, std::uint32_t local_depth) {
    return arena_.Allocate(groups, local_depth);
  }
  void DiscardSegment(Segment* segment) noexcept { arena_.Release(segment); }

  // Puts `grown` (same local depth, already filled) where `old` was, in the
  // directory block that contains `hash`, and releases `old`. The sentinel
  // may be replaced this way; it is never released.
  void Replace(Segment* old, Segment* grown, std::uint64_t hash);

  // Puts `low` and `high` (local depth one more than `old`'s) in the two
  // halves of `old`'s block, doubling the directory first when `old` already
  // uses every directory bit, and releases `old`.
  void ReplaceBySplit(Segment* old, Segment* low, Segment* high, std::uint64_t hash);

  // Empties every segment; no memory is given back.
  void ClearSegments();

 private:
  void ReleaseAll() noexcept;
  void UseStaticEmptyEntries() noexcept;
  // First directory index of the block that `segment`'s keys with `hash` map to.
  std::size_t BlockStart(const Segment* segment, std::uint64_t hash) const;

  SegmentArena arena_;
  Segment** entries_;    // 2^depth entries: the sentinel's, or owned_entries_.data()
  std::uint32_t shift_;  // 63 - depth, so that (hash >> 1) >> shift_ is 0 at depth 0
  std::vector<Segment*> owned_entries_;
  std::vector<Segment*> segments_;
};

}  // namespace korvid::map_internal
