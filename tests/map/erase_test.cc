// Erase: what it answers, what it leaves (every other key, the walk, the
// storage), that keys placed past their home group stay reachable when keys
// before them go, and that steady churn leaves probes as short as a map
// built afresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "map/hash_multiplier.h"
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

// Erases, as a walk meets them, the keys divisible by 2 or 3: the walk
// meets every key once, and no other is lost. Colliding hashes make the
// long runs of passed-over groups from which an erase moves keys back
// (erasing keys the walk has not met is not covered: a moved key may then
// be missed or met twice).
template <class Table>
void EraseWhileWalking(Table& map, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) map.Set(i, i + 1);
  std::map<std::int64_t, int> met;
  for (const auto entry : map) {
    ++met[entry.key];
    if (entry.key % 2 == 0 || entry.key % 3 == 0) {
      ASSERT_TRUE(map.Erase(entry.key));
    }
  }
  ASSERT_EQ(met.size(), static_cast<std::size_t>(count));
  for (const auto& [key, times] : met) ASSERT_EQ(times, 1) << key;
  for (std::int64_t i = 0; i < count; ++i) {
    ASSERT_EQ(map.Get(i), i % 2 == 0 || i % 3 == 0 ? 0 : i + 1) << i;
  }
  EXPECT_EQ(map.Size(), count - (count / 2 + count / 3 - count / 6));
}

TEST(EraseTest, ErasingDuringAWalkMeetsEveryOtherEntryOnce) {
  IntMap map;
  EraseWhileWalking(map, 20000);
  IntTable<ConstantHash> constant;
  EraseWhileWalking(constant, 600);
  IntTable<FourValuedHash> four_valued;
  EraseWhileWalking(four_valued, 3000);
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

// Steady-size churn (ten times the size) on a map at its hint's load, 87%,
// with no growth: the groups read by hits and by misses may exceed those of
// maps built afresh by at most 10%, since an erase leaves no tombstone and
// moves back a key that passed over its hole. Probe lengths at this load
// vary from one arrangement of keys to the next, so each side is the mean
// of three: three fresh builds, and the churned map after each of its last
// three rounds; with three multipliers. Churn either erases a key drawn at
// random and then inserts a new one, or inserts first and then erases the
// oldest key (one entry over the hint for a moment, as the field sweep's
// churn does).
struct ChurnOrder {
  const char* name;
  bool oldest_first;
};

class SteadyChurn : public testing::TestWithParam<ChurnOrder> {};

TEST_P(SteadyChurn, DoesNotLengthenProbes) {
  constexpr std::int64_t kSize = 60000;
  const bool oldest_first = GetParam().oldest_first;
  std::mt19937_64 random(11);
  const auto draw = [&random] { return static_cast<std::int64_t>(random()); };
  std::vector<std::int64_t> absent(kSize);
  for (std::int64_t& key : absent) key = draw();
  for (const std::uint64_t multiplier :
       {kPublicHashMultiplier, std::uint64_t{0xC2B2AE3D27D4EB4Full},
        std::uint64_t{0xD6E8FEB86659FD93ull}}) {
    SCOPED_TRACE(testing::Message() << "multiplier " << std::hex << multiplier);
    double fresh_hits = 0;
    double fresh_misses = 0;
    std::vector<std::int64_t> present(kSize);
    for (int build = 0; build < 3; ++build) {
      IntMap fresh = IntMap::WithHashMultiplier(multiplier, kSize);
      for (std::int64_t& key : present) fresh.Set(key = draw(), 1);
      fresh_hits += MeanGroupsProbed(fresh, present) / 3;
      fresh_misses += MeanGroupsProbed(fresh, absent) / 3;
    }
    IntMap map = IntMap::WithHashMultiplier(multiplier, kSize);
    for (const std::int64_t key : present) map.Set(key, 1);
    const std::size_t bytes = map.AllocatedBytes();
    double churned_hits = 0;
    double churned_misses = 0;
    std::size_t oldest = 0;  // present[] is the ring of keys in insert order
    for (int round = 1; round <= 10; ++round) {
      for (std::int64_t step = 0; step < kSize; ++step) {
        if (oldest_first) {
          const std::int64_t key = draw();
          map.Set(key, 1);
          ASSERT_TRUE(map.Erase(present[oldest]));
          present[oldest] = key;
          oldest = (oldest + 1) % present.size();
        } else {
          const std::size_t victim = random() % present.size();
          ASSERT_TRUE(map.Erase(present[victim]));
          map.Set(present[victim] = draw(), 1);
        }
      }
      if (round > 7) {
        churned_hits += MeanGroupsProbed(map, present) / 3;
        churned_misses += MeanGroupsProbed(map, absent) / 3;
      }
    }
    ASSERT_EQ(map.Size(), kSize);
    EXPECT_EQ(map.AllocatedBytes(), bytes);
    EXPECT_LE(churned_hits, 1.10 * fresh_hits) << "churned " << churned_hits;
    EXPECT_LE(churned_misses, 1.10 * fresh_misses) << "churned " << churned_misses;
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, SteadyChurn,
                         testing::Values(ChurnOrder{"EraseRandomThenInsert", false},
                                         ChurnOrder{"InsertThenEraseOldest", true}),
                         [](const testing::TestParamInfo<ChurnOrder>& order) {
                           return std::string(order.param.name);
                         });

}  // namespace
}  // namespace korvid::map_internal
