// Where the map's memory comes from: page regions for the full-size segments
// of maps with few of them and huge-page chunks for those of larger maps,
// own chunks or cached regions for other large segments, the heap for small
// ones. The map's own count, the process's counters and the footprint goals
// must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "map/int_map.h"
#include "platform/alloc_stats.h"

namespace korvid {
namespace {

std::int64_t LiveBytes() {
  return static_cast<std::int64_t>(platform::ReadAllocStats().live_bytes);
}

// The process's counters see what the map reports holding, give or take the
// heap allocator's rounding of the few blocks that come from operator new.
void ExpectCountersAgree(const IntMap& map, std::int64_t live_growth) {
  const auto reported = static_cast<std::int64_t>(map.AllocatedBytes());
  EXPECT_GE(live_growth, reported);
  EXPECT_LE(live_growth, reported + reported / 100 + 4096);
}

TEST(MemoryTest, CountersAgreeWithTheMapForEverySource) {
  struct Case {
    std::int64_t hint;
    std::int64_t entries;
  };
  // Heap-only, one region segment, many region segments, chunk segments
  // beside region ones, a hinted segment in a region of whole pages, a
  // hinted segment in a chunk of its own, and a hinted segment larger than a
  // chunk.
  for (const Case c : {Case{0, 1000}, Case{0, 9000}, Case{0, 300000}, Case{0, 600000},
                       Case{25000, 25000}, Case{100000, 100000}, Case{200000, 200000}}) {
    SCOPED_TRACE(testing::Message() << "hint " << c.hint << " entries " << c.entries);
    const std::int64_t before = LiveBytes();
    {
      IntMap map(c.hint);
      for (std::int64_t i = 0; i < c.entries; ++i) map.Set(i, i);
      ExpectCountersAgree(map, LiveBytes() - before);
      IntMap moved(std::move(map));
      ExpectCountersAgree(moved, LiveBytes() - before);
      EXPECT_EQ(moved.Get(c.entries - 1), c.entries - 1);
    }
    EXPECT_EQ(LiveBytes(), before);
  }
}

TEST(MemoryTest, PowerOfTwoEntriesHoldAtMost24BytesEachAndGrowWithoutSpikes) {
  constexpr std::int64_t kEntries = 1 << 20;
  const std::int64_t before = LiveBytes();
  std::int64_t highest = 0;
  IntMap map;
  for (std::int64_t i = 0; i < kEntries; ++i) {
    map.Set(i, i);
    highest = std::max(highest, LiveBytes() - before);
  }
  const std::int64_t held = LiveBytes() - before;
  EXPECT_LE(held, 24 * kEntries);
  // Growth replaces one segment at a time: between operations the map never
  // holds more than it ends with.
  EXPECT_LE(highest, held);
}

// Random keys split the segments in bursts that double their count; no size
// may hold a chunk that its few segments leave mostly empty, nor end a burst
// with chunk slots that no segment uses.
TEST(MemoryTest, HoldsAtMost40BytesPerEntryAtEverySizeFrom4096) {
  constexpr std::int64_t kFirst = 4096;
  constexpr std::int64_t kEntries = 1200000;  // past the burst from 128 to 256 segments
  std::mt19937_64 random(7);
  IntMap map;
  std::int64_t worst_entries = 0;
  double worst = 0;  // bytes per entry
  for (std::int64_t entries = 1; entries <= kEntries; ++entries) {
    map.Set(static_cast<std::int64_t>(random()), entries);
    if (entries < kFirst) continue;
    const double per_entry =
        static_cast<double>(map.AllocatedBytes()) / static_cast<double>(entries);
    if (per_entry > worst) {
      worst = per_entry;
      worst_entries = entries;
    }
  }
  ASSERT_EQ(map.Size(), kEntries);
  EXPECT_LE(worst, 40.0) << "at " << worst_entries << " entries";
}

TEST(MemoryTest, MapsBuiltAndDroppedInTurnGiveEverythingBack) {
  const std::int64_t before = LiveBytes();
  for (int round = 0; round < 4; ++round) {
    IntMap kept;
    for (std::int64_t i = 0; i < 600000; ++i) kept.Set(i, i);  // regions and chunks
    IntMap other(150000);
    for (std::int64_t i = 0; i < 150000; ++i) other.Set(-i, i);
    EXPECT_EQ(kept.Get(599999), 599999);
    EXPECT_EQ(other.Get(-149999), 149999);
  }
  EXPECT_EQ(LiveBytes(), before);
}

}  // namespace
}  // namespace korvid
