// The two group implementations must agree bit for bit on every kind of
// control byte, and match exactly the full slots with the wanted tag.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "map/control_bytes.h"
#include "map/group_portable.h"
#include "map/group_sse2.h"

namespace korvid::map_internal {
namespace {

struct ExpectedMasks {
  std::uint32_t match = 0;
  std::uint32_t empty = 0;
};

ExpectedMasks Expected(const std::uint8_t* control, std::uint8_t tag) {
  ExpectedMasks masks;
  for (std::uint32_t i = 0; i < 16; ++i) {
    if (control[i] == kEmpty) masks.empty |= 1u << i;
    if (control[i] == tag) masks.match |= 1u << i;
  }
  return masks;
}

TEST(GroupTest, BothImplementationsMatchExactlyOnRandomGroups) {
  std::mt19937_64 random(7);
  std::uint8_t control[16];
  for (int round = 0; round < 20000; ++round) {
    // A small tag alphabet makes repeated tags and neighbouring equal bytes
    // (where a carrying word trick would report false matches) common.
    for (auto& byte : control) {
      const auto draw = random() % 6;
      byte =
          draw == 0
              ? kEmpty
              : static_cast<std::uint8_t>(draw - 1 + static_cast<std::uint64_t>(round % 2) * 120);
    }
    const std::uint8_t tag = control[random() % 16] == kEmpty ? 0 : control[random() % 16];
    const ExpectedMasks expected = Expected(control, tag);
    const GroupPortable portable(control);
    EXPECT_EQ(portable.Match(tag).Bits(), expected.match);
    EXPECT_EQ(portable.MatchEmpty().Bits(), expected.empty);
    EXPECT_EQ(portable.MatchFull().Bits(), expected.empty ^ 0xFFFFu);
#if defined(__SSE2__)
    const GroupSse2 sse2(control);
    EXPECT_EQ(sse2.Match(tag).Bits(), expected.match);
    EXPECT_EQ(sse2.MatchEmpty().Bits(), expected.empty);
    EXPECT_EQ(sse2.MatchFull().Bits(), expected.empty ^ 0xFFFFu);
#endif
  }
}

TEST(GroupTest, EmptyNeverMatchesAnyTag) {
  std::uint8_t control[16];
  for (auto& byte : control) byte = kEmpty;
  for (std::uint32_t tag = 0; tag < 128; ++tag) {
    EXPECT_FALSE(GroupPortable(control).Match(static_cast<std::uint8_t>(tag)).Any());
#if defined(__SSE2__)
    EXPECT_FALSE(GroupSse2(control).Match(static_cast<std::uint8_t>(tag)).Any());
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
