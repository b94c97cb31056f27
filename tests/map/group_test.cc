// The two group implementations must agree bit for bit and match exactly the
// slots whose tag byte equals the wanted one, for every byte value.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "map/bit_mask.h"
#include "map/group_portable.h"
#include "map/group_sse2.h"

namespace korvid::map_internal {
namespace {

std::uint32_t ExpectedMatch(const std::uint8_t* tags, std::uint8_t tag) {
  std::uint32_t mask = 0;
  for (std::uint32_t i = 0; i < 16; ++i) {
    if (tags[i] == tag) mask |= 1u << i;
  }
  return mask;
}

TEST(GroupTest, BothImplementationsMatchExactlyOnRandomGroups) {
  std::mt19937_64 random(7);
  std::uint8_t tags[16];
  for (int round = 0; round < 20000; ++round) {
    // A small alphabet makes repeated tags and equal neighbours (where a
    // carrying word trick would report false matches) common; the base moves
    // the alphabet over the whole byte range, high bit included.
    const auto base = static_cast<std::uint8_t>(random() % 256);
    for (auto& byte : tags) byte = static_cast<std::uint8_t>(base + random() % 5);
    const std::uint8_t tag =
        round % 7 == 0 ? static_cast<std::uint8_t>(base + 9) : tags[random() % 16];
    const std::uint32_t expected = ExpectedMatch(tags, tag);
    EXPECT_EQ(GroupPortable(tags).Match(tag).Bits(), expected);
#if defined(__SSE2__)
    EXPECT_EQ(GroupSse2(tags).Match(tag).Bits(), expected);
#endif
  }
}

TEST(GroupTest, EveryTagValueMatchesOnlyItself) {
  std::uint8_t tags[16];
  for (std::uint32_t tag = 0; tag < 256; ++tag) {
    for (std::uint32_t i = 0; i < 16; ++i) tags[i] = static_cast<std::uint8_t>(tag + i * 17);
    EXPECT_EQ(GroupPortable(tags).Match(static_cast<std::uint8_t>(tag)).Bits(), 1u);
#if defined(__SSE2__)
    EXPECT_EQ(GroupSse2(tags).Match(static_cast<std::uint8_t>(tag)).Bits(), 1u);
#endif
  }
}

TEST(BitMaskTest, VisitsSetPositionsLowestFirst) {
  std::vector<std::uint32_t> seen;
  for (const std::uint32_t i : BitMask(0b1000'0000'0010'0101u)) seen.push_back(i);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 2, 5, 15}));
  EXPECT_EQ(BitMask(0b1000u).Lowest(), 3u);
}

}  // namespace
}  // namespace korvid::map_internal
