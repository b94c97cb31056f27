// The secret hash: every map draws a multiplier of its own that passes the
// quality test, and keys crafted against a known multiplier pile up only in
// a map pinned to that multiplier. The defence is the secrecy of the
// multiplier: the same keys in a map with a drawn one probe like random keys.
#include <gtest/gtest.h>
#include <valgrind/valgrind.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "map/hash_multiplier.h"
#include "map/int_map.h"
#include "map/mix_hash.h"

namespace korvid {
namespace {

using map_internal::IsGoodHashMultiplier;
using map_internal::kPublicHashMultiplier;

TEST(HashMultiplierTest, QualityTestRejectsFewBitsAndShortPeriods) {
  struct Case {
    std::uint64_t multiplier;
    bool good;
  };
  for (const Case c : {
           Case{kPublicHashMultiplier, true},
           Case{kPublicHashMultiplier - 1, false},  // even
           Case{0x0000'0001'0000'0001ull, false},   // two bits set
           Case{0xFFFF'FFFF'FFFF'FFF1ull, false},   // nearly all set
           Case{0x5555'5555'5555'5555ull, false},   // period 2
           Case{0x0F0F'0F0F'0F0F'0F0Full, false},   // period 8
           Case{0x9E37'79B9'9E37'79B9ull, false},   // period 32
           Case{0xFFFF'FFFF'0000'0001ull, false},   // halves all set and clear
           // Drawn, and passing every test of bits: near 1/3 and 11/15 of 2^64.
           Case{0x5555'3D4C'487E'15D1ull, false},
           Case{0xBBBB'BCD9'81DC'8505ull, false},
           Case{0xC2B2'AE3D'27D4'EB4Full, true},
           Case{0xD6E8'FEB8'6659'FD93ull, true},
       }) {
    EXPECT_EQ(IsGoodHashMultiplier(c.multiplier), c.good) << std::hex << c.multiplier;
  }
}

// Why a multiplier near a simple fraction is refused: keys 0 to 99999 have
// top hash bits of about three values (near 1/3), so they fill 7 segments
// where a good multiplier spreads them over 16.
TEST(HashMultiplierTest, AMultiplierNearASimpleFractionCrowdsSequentialKeys) {
  const auto segments_for = [](std::uint64_t multiplier) {
    IntMap map = IntMap::WithHashMultiplier(multiplier);
    for (std::int64_t key = 0; key < 100000; ++key) map.Set(key, key);
    return map.SegmentCount();
  };
  EXPECT_LT(segments_for(0x5555'3D4C'487E'15D1ull), 8u);
  EXPECT_EQ(segments_for(kPublicHashMultiplier), 16u);
}

TEST(HashMultiplierTest, EveryMapDrawsAGoodMultiplierOfItsOwn) {
  if (RUNNING_ON_VALGRIND) GTEST_SKIP() << "under valgrind every map uses the public multiplier";
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const IntMap map;
    EXPECT_TRUE(IsGoodHashMultiplier(map.HashMultiplier())) << std::hex << map.HashMultiplier();
    seen.insert(map.HashMultiplier());
  }
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_NE(IntMap(100).HashMultiplier(), kPublicHashMultiplier);
}

TEST(HashMultiplierTest, APinnedMultiplierIsKeptThroughGrowthAndMoves) {
  IntMap map = IntMap::WithHashMultiplier(kPublicHashMultiplier, 10);
  for (std::int64_t i = 0; i < 50000; ++i) map.Set(i, i);
  const IntMap moved(std::move(map));
  EXPECT_EQ(moved.HashMultiplier(), kPublicHashMultiplier);
  EXPECT_EQ(moved.Get(49999), 49999);
  EXPECT_THROW(IntMap::WithHashMultiplier(2), std::invalid_argument);
}

// Keys whose hash under `multiplier` has the same top 14 bits: they choose
// the same segment and, in a map of a few thousand keys, the same home
// group, so each insert probes past all the keys before it. Found by trying
// keys in turn, which takes about 16384 hashes a key.
std::vector<std::int64_t> CraftCollidingKeys(std::uint64_t multiplier, std::size_t count) {
  std::vector<std::int64_t> keys;
  const std::uint64_t target = MixBits(1, multiplier) >> 50;
  for (std::int64_t key = 1; keys.size() < count; ++key) {
    if (MixBits(static_cast<std::uint64_t>(key), multiplier) >> 50 == target) keys.push_back(key);
  }
  return keys;
}

double MeanGroupsProbed(const IntMap& map, const std::vector<std::int64_t>& keys) {
  std::uint64_t groups = 0;
  for (const std::int64_t key : keys) groups += map.GroupsProbed(key);
  return static_cast<double>(groups) / static_cast<double>(keys.size());
}

double MeanGroupsProbedAfterInserting(IntMap map, const std::vector<std::int64_t>& keys) {
  for (const std::int64_t key : keys) map.Set(key, key);
  return MeanGroupsProbed(map, keys);
}

TEST(SecretHashTest, CraftedKeysPileUpOnlyUnderTheMultiplierTheyWereCraftedFor) {
  if (RUNNING_ON_VALGRIND) GTEST_SKIP() << "under valgrind every map uses the public multiplier";
  constexpr std::size_t kKeys = 3000;
  std::mt19937_64 random(5);
  std::vector<std::int64_t> random_keys;
  for (std::size_t i = 0; i < kKeys; ++i)
    random_keys.push_back(static_cast<std::int64_t>(random()));
  // Each map draws its own multiplier, and one draw spreads a set of keys a
  // little better or worse than another; now and then a draw spreads these
  // lattice keys badly (about one in a few hundred), so compare medians of
  // several draws.
  constexpr int kDraws = 9;
  const auto median_over_draws = [](const std::vector<std::int64_t>& keys) {
    std::vector<double> probes;
    for (int i = 0; i < kDraws; ++i)
      probes.push_back(MeanGroupsProbedAfterInserting(IntMap(), keys));
    std::nth_element(probes.begin(), probes.begin() + kDraws / 2, probes.end());
    return probes[kDraws / 2];
  };
  const double random_probe = median_over_draws(random_keys);
  // Against the public multiplier (the hash of a map that draws none), and
  // against one a test picked.
  for (const std::uint64_t multiplier :
       {kPublicHashMultiplier, std::uint64_t{0xC2B2AE3D27D4EB4Full}}) {
    SCOPED_TRACE(testing::Message() << "crafted for " << std::hex << multiplier);
    ASSERT_TRUE(IsGoodHashMultiplier(multiplier));
    const std::vector<std::int64_t> crafted = CraftCollidingKeys(multiplier, kKeys);
    // The attack is real: pinned to the multiplier, a lookup reads about a
    // hundred groups (3000 keys, 15 to a group, one home).
    const double pinned =
        MeanGroupsProbedAfterInserting(IntMap::WithHashMultiplier(multiplier), crafted);
    EXPECT_GT(pinned, 50.0) << "random keys: " << random_probe;
    // The defence is that the multiplier is secret: with a drawn one the same
    // keys probe like random keys.
    const double secret = median_over_draws(crafted);
    EXPECT_LT(secret, 1.5 * random_probe) << "pinned: " << pinned;
  }
}

}  // namespace
}  // namespace korvid
