// Walks: every entry exactly once over maps of every shape, a start that
// changes from walk to walk, and walks abandoned part way.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

#include "map/int_map.h"
#include "map_test_support.h"

namespace korvid::map_internal {
namespace {

TEST(WalkTest, VisitsEveryEntryOnceOverManyShapes) {
  struct Shape {
    std::int64_t hint;
    std::int64_t entries;
    std::int64_t key_step;
  };
  // Empty, one entry, one group, exactly full, grown without a hint, hinted
  // and sparse, split into many segments, keys from far apart.
  for (const Shape shape : {Shape{0, 0, 1}, Shape{0, 1, 1}, Shape{0, 14, 1}, Shape{14, 14, 1},
                            Shape{0, 15, 1}, Shape{128, 128, 1}, Shape{100000, 10, 1},
                            Shape{0, 9000, 5}, Shape{0, 200000, 1}, Shape{0, 5000, -(1LL << 50)}}) {
    SCOPED_TRACE(testing::Message() << "hint " << shape.hint << " entries " << shape.entries);
    IntTable<MixHash> map(shape.hint);
    std::map<std::int64_t, std::int64_t> expected;
    for (std::int64_t i = 0; i < shape.entries; ++i) {
      map.Set(i * shape.key_step, i);
      expected[i * shape.key_step] = i;
    }
    for (int walk = 0; walk < 3; ++walk) ExpectHoldsExactly(map, expected);
  }
}

TEST(WalkTest, VisitsEveryEntryOnceUnderCollidingHashes) {
  IntTable<ConstantHash> constant;
  IntTable<FourValuedHash> four_valued;
  std::map<std::int64_t, std::int64_t> expected;
  for (std::int64_t i = 0; i < 700; ++i) {
    constant.Set(i, i);
    four_valued.Set(i, i);
    expected[i] = i;
  }
  ExpectHoldsExactly(constant, expected);
  ExpectHoldsExactly(four_valued, expected);
}

// Sixteen walks of a 128-entry map meet several first keys. A fixed start
// would give one; the check retries a few times so that an unlucky draw does
// not fail it.
TEST(WalkTest, StartChangesFromWalkToWalk) {
  for (const std::int64_t hint : {std::int64_t{128}, std::int64_t{0}}) {
    IntMap map(hint);
    for (std::int64_t i = 0; i < 128; ++i) map.Set(i, i);
    std::size_t best = 0;
    for (int attempt = 0; attempt < 5 && best < 8; ++attempt) {
      std::set<std::int64_t> first_keys;
      for (int walk = 0; walk < 16; ++walk) first_keys.insert((*map.begin()).key);
      best = std::max(best, first_keys.size());
    }
    EXPECT_GE(best, 8u) << "hint " << hint << ": the walk start looks fixed";
  }
}

TEST(WalkTest, StartIsSpreadOverTheWholeMap) {
  IntMap map;
  for (std::int64_t i = 0; i < 300000; ++i) map.Set(i, i);
  std::set<std::int64_t> first_keys;
  for (int walk = 0; walk < 200; ++walk) first_keys.insert((*map.begin()).key);
  EXPECT_GT(first_keys.size(), 190u);
}

TEST(WalkTest, AbandonedWalkLeavesMapIntact) {
  IntMap map;
  for (std::int64_t i = 0; i < 1000; ++i) map.Set(i, i);
  for (int stop_after = 1; stop_after <= 40; stop_after += 13) {
    int met = 0;
    for (const auto entry : map) {
      ASSERT_EQ(map.Get(entry.key), entry.value);
      if (++met == stop_after) break;
    }
    EXPECT_EQ(met, stop_after);
  }
  map.Set(1000, 1000);
  EXPECT_EQ(map.Size(), 1001);
  std::int64_t count = 0;
  for (auto it = map.begin(); it != map.end(); ++it) ++count;
  EXPECT_EQ(count, 1001);
}

// Growth, clear-all or a move in the middle of a walk ends the walk at its
// next step; it must neither read segments that were given back (the
// address sanitizer build checks that) nor wait for entries that are gone.
TEST(WalkTest, ChangeOfStorageDuringAWalkEndsIt) {
  enum class Change { kGrow, kClear, kMoveAway };
  for (const Change change : {Change::kGrow, Change::kClear, Change::kMoveAway}) {
    IntMap map;
    for (std::int64_t i = 0; i < 20000; ++i) map.Set(i, i);
    std::int64_t visited = 0;
    for (const auto entry : map) {
      EXPECT_EQ(entry.key, entry.value);
      if (++visited > 1) continue;
      switch (change) {
        case Change::kGrow:
          for (std::int64_t i = 20000; i < 120000; ++i) map.Set(i, i);
          break;
        case Change::kClear:
          map.Clear();
          break;
        case Change::kMoveAway: {
          IntMap elsewhere = std::move(map);
          EXPECT_EQ(elsewhere.Size(), 20000);
          break;
        }
      }
    }
    EXPECT_EQ(visited, 1) << "change " << static_cast<int>(change);
  }
}

}  // namespace
}  // namespace korvid::map_internal
