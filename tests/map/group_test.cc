// The two group implementations must agree bit for bit and match exactly the
// slots whose tag byte equals the wanted one, for every byte value, never the
// overflow lane; the empty and full masks must split the group by the empty
// tag.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "map/bit_mask.h"
#include "map/control_bytes.h"
#include "map/group_portable.h"
#include "map/group_sse2.h"

namespace korvid::map_internal {
namespace {

TagVector Repeated(std::uint8_t tag) {
  TagVector vector;
  for (auto& byte : vector.bytes) byte = tag;
  return vector;
}

// As the map builds it: the overflow lane wants kNeverTag.
TagVector Wanted(std::uint8_t tag) {
  TagVector vector = Repeated(tag);
  vector.bytes[kOverflowLane] = kNeverTag;
  return vector;
}

std::uint32_t ExpectedMatch(const std::uint8_t* tags, std::uint8_t tag) {
  std::uint32_t mask = 0;
  for (std::uint32_t i = 0; i < 16; ++i) {
    if (tags[i] == tag) mask |= 1u << i;
  }
  return mask;
}

TEST(GroupTest, BothImplementationsMatchExactlyOnRandomGroups) {
  std::mt19937_64 random(7);
  alignas(16) std::uint8_t tags[16];
  for (int round = 0; round < 20000; ++round) {
    // A small alphabet makes repeated tags and equal neighbours (where a
    // carrying word trick would report false matches) common; the base moves
    // the alphabet over the whole byte range, high bit included.
    const auto base = static_cast<std::uint8_t>(random() % 256);
    // The overflow lane holds a count, which stops short of kNeverTag and
    // may equal the wanted tag: it must never match.
    for (auto& byte : tags) byte = static_cast<std::uint8_t>(base + random() % 5);
    if (tags[kOverflowLane] > kOverflowSaturated) tags[kOverflowLane] = kOverflowSaturated;
    const std::uint8_t tag =
        round % 7 == 0 ? static_cast<std::uint8_t>(base + 9) : tags[random() % 16];
    const std::uint32_t expected = ExpectedMatch(tags, tag) & ~kNoOverflowBit;
    const std::uint32_t empty = ExpectedMatch(tags, kEmptyTag);
    EXPECT_EQ(GroupPortable(tags).Match(Wanted(tag)).Bits(), expected);
    EXPECT_EQ(GroupPortable(tags).MatchEmpty().Bits(), empty);
    EXPECT_EQ(GroupPortable(tags).MatchFull().Bits(), empty ^ 0xFFFFu);
#if defined(__SSE2__)
    EXPECT_EQ(GroupSse2(tags).Match(Wanted(tag)).Bits(), expected);
    EXPECT_EQ(GroupSse2(tags).MatchEmpty().Bits(), empty);
    EXPECT_EQ(GroupSse2(tags).MatchFull().Bits(), empty ^ 0xFFFFu);
#endif
  }
}

TEST(GroupTest, EveryTagValueMatchesOnlyItself) {
  alignas(16) std::uint8_t tags[16];
  for (std::uint32_t tag = 0; tag < 256; ++tag) {
    for (std::uint32_t i = 0; i < 16; ++i) tags[i] = static_cast<std::uint8_t>(tag + i * 17);
    EXPECT_EQ(GroupPortable(tags).Match(Repeated(static_cast<std::uint8_t>(tag))).Bits(), 1u);
#if defined(__SSE2__)
    EXPECT_EQ(GroupSse2(tags).Match(Repeated(static_cast<std::uint8_t>(tag))).Bits(), 1u);
#endif
  }
}

// A stored tag must never read as empty: the hash byte 0 becomes 1, every
// other byte stays itself, and the wanted vector repeats the stored byte in
// every lane but the overflow lane, which wants a byte no count reaches.
TEST(TagTest, EveryHashByteGivesAFullTagRepeatedOverTheGroup) {
  for (std::uint64_t top = 0; top < 256; ++top) {
    const std::uint64_t hash = (top << kTagShift) | 0xFFFF'FFFF'FFFF'F00Full;
    const std::uint8_t tag = TagOf(hash);
    EXPECT_EQ(tag, top == 0 ? 1u : top);
    for (unsigned lane = 0; lane < 16; ++lane) {
      EXPECT_EQ(WantedTags(hash).bytes[lane], lane == kOverflowLane ? kNeverTag : tag);
    }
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
