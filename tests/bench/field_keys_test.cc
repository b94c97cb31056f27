// The field sweep's key sets and plan: crafted keys collide where they are
// meant to (checked against Boost's own hash and mix), the sweep's sizes and
// growth points, and the medians and ranges of its rows.
#include <gtest/gtest.h>

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/detail/xmx.hpp>
#include <cstdint>
#include <set>
#include <vector>

#include "bench/field/cell_keys.h"
#include "bench/field/crafted_keys.h"
#include "bench/field/key_sets.h"
#include "bench/field/sweep_plan.h"
#include "bench/field/sweep_record.h"

namespace korvid::field {
namespace {

class MultiplyFoldCrafting : public testing::TestWithParam<std::uint64_t> {};

TEST_P(MultiplyFoldCrafting, KeysAreDistinctAndShareTopBitsAndTag) {
  const std::uint64_t multiplier = GetParam();
  const std::vector<std::int64_t> keys = CraftMultiplyFoldKeys(multiplier, 3000);
  ASSERT_EQ(keys.size(), 3000u);
  EXPECT_EQ(std::set<std::int64_t>(keys.begin(), keys.end()).size(), keys.size());
  const std::uint64_t first = MultiplyFoldHash(multiplier, keys[0]);
  for (const std::int64_t key : keys) {
    const std::uint64_t hash = MultiplyFoldHash(multiplier, key);
    ASSERT_EQ(hash >> 44, first >> 44) << key;
    ASSERT_EQ(hash >> 4 & 0xFF, first >> 4 & 0xFF) << key;
  }
}

// IntMap's multiplier, and others a map might pin for a run.
INSTANTIATE_TEST_SUITE_P(Multipliers, MultiplyFoldCrafting,
                         testing::Values(kIntMapMultiplier, 0xD6E8FEB86659FD93ull,
                                         0x100000001B3ull | (std::uint64_t{1} << 63)),
                         [](const testing::TestParamInfo<std::uint64_t>& param) {
                           return "Multiplier" + std::to_string(param.index);
                         });

TEST(XorShiftMultiplyCrafting, InverseUndoesTheMix) {
  for (const std::uint64_t value : {0ull, 1ull, 0x5A5A5A5A5A5A5A5Aull, ~0ull}) {
    EXPECT_EQ(XorShiftMultiplyHash(InverseXorShiftMultiplyHash(value)), value);
    EXPECT_EQ(InverseXorShiftMultiplyHash(XorShiftMultiplyHash(value)), value);
  }
}

// Checked against Boost's own functions, so that a Boost whose hash or mix
// changed is caught here rather than by a sweep that shows nothing.
TEST(XorShiftMultiplyCrafting, KeysCollideInBoostsPositionAndTag) {
  const std::vector<std::int64_t> keys = CraftXorShiftMultiplyKeys(5000);
  ASSERT_EQ(keys.size(), 5000u);
  EXPECT_EQ(std::set<std::int64_t>(keys.begin(), keys.end()).size(), keys.size());
  const auto mixed = [](std::int64_t key) {
    return boost::unordered::detail::xmx(boost::hash<std::int64_t>{}(key));
  };
  const std::size_t first = mixed(keys[0]);
  for (const std::int64_t key : keys) {
    ASSERT_EQ(mixed(key) >> 44, first >> 44) << key;
    ASSERT_EQ(mixed(key) & 0xFF, first & 0xFF) << key;
  }
}

TEST(KeySets, StreamsAreDistinctAndCellsKeepTheirRoles) {
  for (const KeyPattern pattern : {KeyPattern::kSequential, KeyPattern::kRandom,
                                   KeyPattern::kStride4096, KeyPattern::kStride2Pow32}) {
    const KeySet set(pattern, 0);
    const CellKeys cell = MakeCellKeys(set, 1000, 1 << 12, true);
    const std::set<std::int64_t> present(cell.present.begin(), cell.present.end());
    ASSERT_EQ(present.size(), 1000u) << KeyPatternName(pattern);
    for (const std::int64_t key : cell.misses) {
      ASSERT_FALSE(present.contains(key)) << KeyPatternName(pattern);
    }
    // Misses lie past every key churn inserts (10 times the size).
    const std::vector<std::int64_t> churned = set.Keys(1000, 10000);
    const std::set<std::int64_t> churn_keys(churned.begin(), churned.end());
    for (const std::int64_t key : cell.misses) {
      ASSERT_FALSE(churn_keys.contains(key)) << KeyPatternName(pattern);
    }
    EXPECT_EQ(cell.erase_order.size(), 900u);
    EXPECT_EQ(cell.hits.size(), 1000u);
    EXPECT_EQ(cell.lookups, 1 << 12);
  }
}

TEST(KeySets, CraftedCellsHaveNoChurnAndMissesFromTheSameSet) {
  const KeySet set(KeyPattern::kCraftedBoost,
                   static_cast<std::size_t>(CraftedKeysNeeded(500, 256)));
  const CellKeys cell = MakeCellKeys(set, 500, 256, true);
  EXPECT_FALSE(cell.churn);
  ASSERT_EQ(cell.misses.size(), 256u);
  EXPECT_EQ(cell.misses[0], set.Key(500));
}

TEST(SweepPlan, WaveStartsSkipTheRestOfAWave) {
  // A doubling at 6720, a first split at 8951, then a wave of splits.
  const std::vector<std::int64_t> growth = {3360, 6720, 8951, 17902, 17950, 18400, 35804};
  EXPECT_EQ(WaveStarts(growth), (std::vector<std::int64_t>{3360, 6720, 8951, 17902, 35804}));
  EXPECT_EQ(NearestToAnchors(WaveStarts(growth), std::vector<std::int64_t>{8192, 1 << 15}),
            (std::vector<std::int64_t>{8951, 35804}));
  EXPECT_TRUE(NearestToAnchors({}, std::vector<std::int64_t>{8192}).empty());
}

TEST(SweepPlan, SizesArePowersOfTwoAndEachGrowthPointWithTheNext) {
  EXPECT_EQ(SweepSizes(1024, 8192, std::vector<std::int64_t>{6720, 8192, 100000}),
            (std::vector<std::int64_t>{1024, 2048, 4096, 6720, 6721, 8192}));
}

TEST(SweepPlan, TheFullFormCoversTwoToTheTenToTwoToTheTwentyThreeAndEveryKeySet) {
  const SweepPlan plan = PlanFor(Form::kFull);
  const std::vector<std::int64_t> sizes = SweepSizes(plan.min_size, plan.max_size, {});
  EXPECT_GE(sizes.size(), 14u);  // and the growth points besides
  EXPECT_EQ(sizes.front(), 1 << 10);
  EXPECT_EQ(sizes.back(), 1 << 23);
  EXPECT_EQ(plan.key_sets.size(), 6u);
  EXPECT_EQ(PlanFor(Form::kQuick).key_sets.size(), 1u);
}

TEST(SweepRecord, SpreadIsMedianAndRange) {
  EXPECT_EQ(SpreadOf(std::vector<double>{3, 1, 2}).median, 2);
  const Spread even = SpreadOf(std::vector<double>{4, 1, 2, 10});
  EXPECT_EQ(even.median, 3);
  EXPECT_EQ(even.low, 1);
  EXPECT_EQ(even.high, 10);
}

}  // namespace
}  // namespace korvid::field
