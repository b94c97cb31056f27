// Erase: what it answers, what it leaves (every other key, the walk, the
// storage), that keys placed past their home group stay reachable when keys
// before them go, and that steady churn leaves probes as short as a map
// built afresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "map/int_map.h"
#include "map_test_support.h"

namespace korvid::map_internal {
namespace {

TEST(EraseTest, AnswersWhetherTheKeyWasThereAndRemovesOnlyIt) {
  IntMap map;
  EXPECT_FALSE(map.Erase(7));  // no storage at all
  for (std::int64_t i = 0; i < 1000; ++i) map.Set(i, i + 1);
  EXPECT_TRUE(map.Erase(500));
  EXPECT_FALSE(map.Erase(500));
  EXPECT_FALSE(map.Erase(1000));
  EXPECT_EQ(map.Size(), 999);
  EXPECT_EQ(map.Get(500), 0);
  EXPECT_EQ(map.Get(499), 500);
  map.Set(500, 9);
  EXPECT_EQ(map.Get(500), 9);
  EXPECT_EQ(map.Size(), 1000);
  map.Clear();
  EXPECT_FALSE(map.Erase(1));
  EXPECT_EQ(map.Size(), 0);
}

// Colliding hashes put keys in long runs past their home group: erasing keys
// from every place in a run must leave the others reachable, and keys set
// again must not be found twice.
template <class Hasher>
void EraseEveryThirdAndSetBack(std::int64_t count) {
  IntTable<Hasher> map;
  std::map<std::int64_t, std::int64_t> expected;
  for (std::int64_t i = 0; i < count; ++i) {
    map.Set(i, i);
    expected[i] = i;
  }
  for (std::int64_t i = 0; i < count; i += 3) {
    ASSERT_TRUE(map.Erase(i)) << i;
    expected.erase(i);
  }
  ExpectHoldsExactly(map, expected);
  for (std::int64_t i = 0; i < count; i += 6) {
    map.Set(i, -i);
    expected[i] = -i;
  }
  ExpectHoldsExactly(map, expected);
  for (std::int64_t i = 0; i < count; ++i) {
    ASSERT_EQ(map.Erase(i), expected.erase(i) == 1) << i;
  }
  ExpectHoldsExactly(map, expected);
}

TEST(EraseTest, KeysPastTheirHomeStayReachableWhenOthersGo) {
  EraseEveryThirdAndSetBack<ConstantHash>(600);
  EraseEveryThirdAndSetBack<FourValuedHash>(3000);
  EraseEveryThirdAndSetBack<MixHash>(100000);
}

TEST(EraseTest, ErasingDuringAWalkMeetsEveryOtherEntryOnce) {
  IntMap map;
  for (std::int64_t i = 0; i < 20000; ++i) map.Set(i, i);
  std::map<std::int64_t, int> met;
  for (const auto entry : map) {
    ++met[entry.key];
    if (entry.key % 2 == 0) map.Erase(entry.key);     // the entry just met
    if (entry.key % 7 == 0) map.Erase(entry.key ^ 1);  // one not met yet, perhaps
  }
  for (const auto& [key, times] : met) ASSERT_EQ(times, 1) << key;
  for (std::int64_t i = 0; i < 20000; ++i) {
    if (map.Get(i) != 0) {
      ASSERT_EQ(met.count(i), 1u) << "left in the map but not met: " << i;
    }
  }
  std::int64_t walked = 0;
  for (const auto entry : map) walked += entry.key % 2 == 0 ? 1000000 : 1;
  EXPECT_EQ(walked, map.Size());
}

TEST(EraseTest, EmptyingAMapKeepsItsStorageAndTheSizeHint) {
  IntMap map(5000);
  const std::size_t bytes = map.AllocatedBytes();
  for (int round = 0; round < 3; ++round) {
    for (std::int64_t i = 0; i < 5000; ++i) map.Set(i * 31 + round, i);
    for (std::int64_t i = 0; i < 5000; ++i) ASSERT_TRUE(map.Erase(i * 31 + round));
    EXPECT_EQ(map.Size(), 0);
    EXPECT_EQ(map.begin(), map.end());
  }
  EXPECT_EQ(map.AllocatedBytes(), bytes);
}

// Mean groups read by lookups of `keys`.
template <class Map>
double MeanGroupsProbed(const Map& map, const std::vector<std::int64_t>& keys) {
  std::uint64_t groups = 0;
  for (const std::int64_t key : keys) groups += map.GroupsProbed(key);
  return static_cast<double>(groups) / static_cast<double>(keys.size());
}

// Steady-size churn (insert one, erase one, ten times the size) on a map at
// its hint's load, 87%, with no growth: the groups read by hits and misses
// may rise by at most 10%, since an erase leaves no tombstone and takes its
// key's passes back from the overflow counts.
TEST(EraseTest, SteadyChurnDoesNotLengthenProbes) {
  constexpr std::int64_t kSize = 40000;
  std::mt19937_64 random(11);
  IntMap map(kSize);
  std::vector<std::int64_t> present;
  for (std::int64_t i = 0; i < kSize; ++i) {
    present.push_back(static_cast<std::int64_t>(random()));
    map.Set(present.back(), 1);
  }
  std::vector<std::int64_t> absent;
  for (std::int64_t i = 0; i < kSize; ++i) absent.push_back(static_cast<std::int64_t>(random()));
  const double hits_before = MeanGroupsProbed(map, present);
  const double misses_before = MeanGroupsProbed(map, absent);
  const std::size_t bytes = map.AllocatedBytes();
  for (std::int64_t step = 0; step < 10 * kSize; ++step) {
    const std::size_t victim = random() % present.size();
    ASSERT_TRUE(map.Erase(present[victim]));
    present[victim] = static_cast<std::int64_t>(random());
    map.Set(present[victim], 1);
  }
  ASSERT_EQ(map.Size(), kSize);
  EXPECT_EQ(map.AllocatedBytes(), bytes);
  const double hits_after = MeanGroupsProbed(map, present);
  const double misses_after = MeanGroupsProbed(map, absent);
  EXPECT_LE(hits_after, 1.10 * hits_before) << "groups per hit before: " << hits_before;
  EXPECT_LE(misses_after, 1.10 * misses_before) << "groups per miss before: " << misses_before;
}

}  // namespace
}  // namespace korvid::map_internal
