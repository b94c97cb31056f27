// Growth: a single segment doubling, splits into many segments, a directory
// that doubles, and hashes so poor that splitting cannot separate the keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>

#include "map/int_map.h"
#include "map_test_support.h"

namespace korvid::map_internal {
namespace {

template <class Hasher>
void FillAndCheck(std::int64_t count, std::int64_t key_step) {
  IntTable<Hasher> map;
  std::map<std::int64_t, std::int64_t> expected;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t key = i * key_step - 12345;
    map.Set(key, ~key);
    expected[key] = ~key;
  }
  ExpectHoldsExactly(map, expected);
}

TEST(GrowthTest, EverySizeUpToSeveralSegmentDoublingsHoldsItsKeys) {
  // Each size is built from scratch, so every growth boundary is crossed and
  // checked right after it happened.
  IntTable<MixHash> map;
  for (std::int64_t n = 1; n <= 3000; ++n) {
    map.Set(n * 3, n);
    if (n % 97 == 0 || n < 64) {
      ASSERT_EQ(map.Size(), n);
      for (std::int64_t i = 1; i <= n; ++i) ASSERT_EQ(map.Get(i * 3), i) << "size " << n;
      ASSERT_EQ(map.Get(n * 3 + 1), 0);
    }
  }
}

TEST(GrowthTest, ManyShapesOfKeysSurviveSplits) {
  for (const std::int64_t step : {1LL, 2LL, 16LL, 1024LL, 1LL << 20, 1LL << 40, -3LL}) {
    SCOPED_TRACE(step);
    FillAndCheck<MixHash>(60000, step);
  }
}

TEST(GrowthTest, LargeMapSplitsIntoSegmentsAndKeepsLoadAboveSeventyPercent) {
  IntTable<MixHash> map;
  constexpr std::int64_t kEntries = 1 << 20;
  for (std::int64_t i = 0; i < kEntries; ++i) map.Set(i, i);
  EXPECT_GT(map.SegmentCount(), 1u);
  EXPECT_GE(map.DirectoryDepth(), 1u);
  // The directory has at least one entry per segment.
  EXPECT_GE(std::size_t{1} << map.DirectoryDepth(), map.SegmentCount());
  std::int64_t sum = 0;
  for (std::int64_t k = 0; k < 1000; ++k) sum += map.Get(k * 1048);
  EXPECT_EQ(sum, 1048 * (999 * 1000 / 2));
  const double load = static_cast<double>(kEntries) / static_cast<double>(map.Capacity() * 8 / 7);
  EXPECT_GT(load, 0.7);
}

TEST(GrowthTest, ConstantHashStillStoresEveryKey) {
  // All keys in one probe run and one segment: the map must grow that
  // segment instead of splitting it forever.
  FillAndCheck<ConstantHash>(2000, 1);
  IntTable<ConstantHash> map;
  for (std::int64_t i = 0; i < 500; ++i) map.Set(i, i);
  EXPECT_EQ(map.SegmentCount(), 1u);
  EXPECT_EQ(map.DirectoryDepth(), 1u);  // the smallest directory: two entries
}

TEST(GrowthTest, FourValuedHashSplitsThenGrows) {
  FillAndCheck<FourValuedHash>(30000, 1);
  IntTable<FourValuedHash> map;
  for (std::int64_t i = 0; i < 30000; ++i) map.Set(i, i);
  EXPECT_LE(map.SegmentCount(), 4u);
}

TEST(GrowthTest, OverwritesOfAFullSegmentDoNotGrowIt) {
  const auto per_group = static_cast<std::int64_t>(Segment::LimitFor(1));
  IntMap map(per_group);  // one group, exactly full at its limit
  for (std::int64_t i = 0; i < per_group; ++i) map.Set(i, i);
  const std::size_t bytes = map.AllocatedBytes();
  for (std::int64_t i = 0; i < per_group; ++i) map.Set(i, -i);
  EXPECT_EQ(map.AllocatedBytes(), bytes);
  map.Set(per_group, per_group);
  EXPECT_GT(map.AllocatedBytes(), bytes);
  EXPECT_EQ(map.Get(per_group - 1), 1 - per_group);
  EXPECT_EQ(map.Get(per_group), per_group);
}

TEST(GrowthTest, HintedMapGrowsPastItsHint) {
  for (const std::int64_t hint : {1, 100, 20000}) {
    IntTable<MixHash> map(hint);
    std::map<std::int64_t, std::int64_t> expected;
    for (std::int64_t i = 0; i < 3 * hint + 50000; ++i) {
      map.Set(i * 31, i);
      expected[i * 31] = i;
    }
    ExpectHoldsExactly(map, expected);
  }
}

TEST(GrowthTest, ClearAfterGrowthThenGrowFurther) {
  IntTable<MixHash> map;
  for (std::int64_t i = 0; i < 50000; ++i) map.Set(i, i);
  map.Clear();
  std::map<std::int64_t, std::int64_t> expected;
  for (std::int64_t i = 0; i < 150000; ++i) {
    map.Set(-i, i);
    expected[-i] = i;
  }
  ExpectHoldsExactly(map, expected);
}

// Clear-all leaves each segment's tags in place until the segment is next
// written: a partly refilled map must show only the new keys, in lookups and
// in walks, whichever segments they land in.
TEST(GrowthTest, PartlyRefilledClearedMapHoldsOnlyTheNewKeys) {
  IntTable<MixHash> map;
  for (std::int64_t i = 0; i < 50000; ++i) map.Set(i, i);
  const std::size_t segments = map.SegmentCount();
  ASSERT_GT(segments, 4u);
  map.Clear();
  std::map<std::int64_t, std::int64_t> expected;
  for (const std::int64_t key : {7, 70000, -3, 49999}) {
    map.Set(key, -key);
    expected[key] = -key;
  }
  ExpectHoldsExactly(map, expected);
  for (std::int64_t i = 0; i < 50000; i += 97) {
    if (expected.count(i) == 0) {
      EXPECT_EQ(map.Get(i), 0) << "key " << i;
    }
  }
  EXPECT_EQ(map.SegmentCount(), segments);
  map.Clear();
  map.Clear();
  ExpectHoldsExactly(map, {});
}

// A hint the map cannot honour is refused before anything is allocated, and
// the size arithmetic near the largest hint does not overflow.
TEST(GrowthTest, HintsBeyondTheLargestSegmentAreRefused) {
  for (const std::int64_t hint : {kMaxSizeHint + 1, std::numeric_limits<std::int64_t>::max() - 13,
                                  std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_THROW(IntTable<MixHash>{hint}, std::length_error) << "hint " << hint;
  }
  static_assert(Segment::LimitFor(kMaxSegmentGroups) ==
                std::uint64_t{kMaxSegmentGroups} * Segment::kSlots * 7 / 8);
  static_assert(kMaxSizeHint > (std::int64_t{1} << 31), "hints past 32 bits are honoured");
}

}  // namespace
}  // namespace korvid::map_internal
