// The lab's map workloads.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "korvid/korvid.h"

namespace korvid {
namespace {

TEST(FirstKey, EmptyMapGivesMinusOneAndSingleEntryItsKey) {
  IntMap empty;
  EXPECT_EQ(FirstKey(empty), -1);
  IntMap one;
  one.Set(-42, 7);
  // Walks can start at different places, so the call is repeated: the lone entry must turn up
  // wherever the walk begins.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(FirstKey(one), -42);
}

TEST(FirstKey, WalksOf128EntryMapStartAtVariousKeys) {
  IntMap m(128);
  for (std::int64_t i = 0; i < 128; ++i) m.Set(i, i);
  std::set<std::int64_t> seen;
  for (int i = 0; i < 256; ++i) {
    const std::int64_t k = FirstKey(m);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 128);
    seen.insert(k);
  }
  // A fixed start would leave one key in the set. Which keys come up is not settled, so two
  // different ones in 256 walks are enough.
  EXPECT_GE(seen.size(), 2u);
}

TEST(FilledMap, HoldsEveryKeyMappedToItself) {
  const IntMap m = FilledMap();
  EXPECT_EQ(m.Size(), N);
  EXPECT_EQ(m.Get(0), 0);
  EXPECT_EQ(m.Get(N - 1), N - 1);
  // N is one past the last key. Absent keys read as 0, so Get(0) above cannot tell key 0 from a
  // missing one; the size check covers that.
  EXPECT_EQ(m.Get(N), 0);
  EXPECT_EQ(m.Get(-1), 0);
  EXPECT_EQ(m.Size(), N);  // reading absent keys inserted nothing
}

TEST(Insert, BoundsOfZeroOrLessGiveEmptyMaps) {
  EXPECT_EQ(InsertNoPresize(0).Size(), 0);
  EXPECT_EQ(InsertPresize(0).Size(), 0);
  EXPECT_EQ(InsertPresize(-5).Size(), 0);
  EXPECT_EQ(InsertNoPresize(-5).Size(), 0);
}

TEST(Insert, BothFormsHoldTheSameEntriesAndThePresizedOneNeverGrew) {
  const IntMap a = InsertNoPresize(100000);
  IntMap b = InsertPresize(100000);
  ASSERT_EQ(a.Size(), 100000);
  ASSERT_EQ(b.Size(), 100000);
  // The stride samples 101 keys, from 0 to 99700.
  for (std::int64_t i = 0; i < 100000; i += 997) {
    EXPECT_EQ(a.Get(i), i);
    EXPECT_EQ(b.Get(i), i);
  }
  // A new map with the same hint shows the capacity b began with, so equality means that filling b
  // did not enlarge it.
  EXPECT_EQ(IntMap(100000).Capacity(), b.Capacity());
}

TEST(LookupSum, AddsValuesInOrderCountingRepeatsAndIgnoringAbsentKeys) {
  IntMap m;
  m.Set(1, 10);
  m.Set(2, 20);
  const std::vector<std::int64_t> none;
  EXPECT_EQ(LookupSum(m, none), 0);
  const std::vector<std::int64_t> keys = {1, 1, 2, 99};
  // 10 + 10 + 20, and 0 for the absent 99.
  EXPECT_EQ(LookupSum(m, keys), 40);
}

TEST(LookupSum, WrapsOnOverflow) {
  IntMap m;
  m.Set(1, INT64_MAX);
  const std::vector<std::int64_t> keys = {1, 1};
  // Twice INT64_MAX is 2^64 - 2, which is -2 in 64 bits.
  EXPECT_EQ(LookupSum(m, keys), -2);
}

TEST(DeleteAll, EmptiesTheMapAndKeepsItsStorageForARefill) {
  for (auto clear : {&DeleteAll, &DeleteLoop}) {
    IntMap m = InsertNoPresize(5000);
    const std::size_t bytes = m.AllocatedBytes();
    const std::size_t capacity = m.Capacity();
    clear(m);
    EXPECT_EQ(m.Size(), 0);
    // Key 17 held 17 before the clear, so 0 shows it is gone.
    EXPECT_EQ(m.Get(17), 0);
    EXPECT_EQ(FirstKey(m), -1);
    EXPECT_EQ(m.AllocatedBytes(), bytes);
    for (std::int64_t i = 0; i < 5000; ++i) m.Set(i, i);
    EXPECT_EQ(m.Capacity(), capacity);
    EXPECT_EQ(m.AllocatedBytes(), bytes);
  }
}

}  // namespace
}  // namespace korvid
