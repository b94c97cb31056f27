// One segment on its own: the fillers that rehashing and splitting use, fed
// in every order they may meet, and clearing that resets only the tags.
#include "map/segment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "map/map_check.h"
#include "map/mix_hash.h"
#include "map/probe_sequence.h"
#include "map/segment_filler.h"
#include "map/split_filler.h"

namespace korvid::map_internal {
namespace {

struct SegmentDeleter {
  void operator()(Segment* segment) const { ::operator delete (segment, std::align_val_t{64}); }
};
using SegmentPtr = std::unique_ptr<Segment, SegmentDeleter>;

SegmentPtr MakeSegment(std::uint32_t groups, std::uint32_t local_depth = 0) {
  auto* segment = new (::operator new (Segment::BytesFor(groups), std::align_val_t{64})) Segment;
  segment->Init(groups, local_depth);
  return SegmentPtr(segment);
}

// Without erasures every group's occupied slots form a prefix: the fillers
// and inserts take a group's lowest free slot.
void ExpectOccupancyIsPrefixes(const Segment& segment) {
  for (std::uint32_t group = 0; group < segment.groups(); ++group) {
    const std::uint32_t full = segment.Occupied(group).Bits();
    EXPECT_EQ(full & (full + 1), 0u) << "group " << group;
  }
}

enum class Order { kAscendingHome, kDescendingHome, kShuffled };

TEST(SegmentFillerTest, EveryArrivalOrderGivesFindableKeys) {
  constexpr std::uint32_t kGroups = 40;
  for (const Order order : {Order::kAscendingHome, Order::kDescendingHome, Order::kShuffled}) {
    for (const auto count : {std::uint64_t{1}, std::uint64_t{100}, Segment::LimitFor(kGroups)}) {
      SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(order) << " count " << count);
      std::vector<std::int64_t> keys;
      for (std::uint64_t i = 0; i < count; ++i)
        keys.push_back(static_cast<std::int64_t>(i) * 7 - 50);
      const auto home = [](std::int64_t key) {
        return ProbeSequence(MixHash{}(key), kGroups).group();
      };
      std::sort(keys.begin(), keys.end(),
                [&](std::int64_t a, std::int64_t b) { return home(a) < home(b); });
      if (order == Order::kDescendingHome) std::reverse(keys.begin(), keys.end());
      if (order == Order::kShuffled) std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
      // Start the cyclic order in the middle, so that homes wrap around too.
      SegmentPtr segment = MakeSegment(kGroups);
      SegmentFiller filler(segment.get(), kGroups / 2);
      for (const std::int64_t key : keys) filler.Add(key, ~key, MixHash{}(key));
      EXPECT_EQ(segment->size(), count);
      for (const std::int64_t key : keys) {
        const Slot* slot = segment->Find(key, MixHash{}(key));
        ASSERT_NE(slot, nullptr) << "key " << key;
        EXPECT_EQ(slot->value, ~key);
      }
      EXPECT_EQ(segment->Find(1, MixHash{}(1)), nullptr);  // 1 is not of the form 7i - 50
      ExpectOccupancyIsPrefixes(*segment);
    }
  }
}

// Every key of one half homed in the half's last group: the homes overflow
// and the probe wraps around to group 0. The top hash bit picks the half.
struct LastGroupHash {
  std::uint64_t operator()(std::int64_t key) const {
    const std::uint64_t half = static_cast<std::uint64_t>(key & 1) << 63;
    return half | 0x7FFF'FFFF'FFFF'F000ull | (static_cast<std::uint64_t>(key & 0xFF) << 4);
  }
};

template <class Hasher>
void SplitAndFind(std::uint32_t groups, std::int64_t count) {
  SegmentPtr low = MakeSegment(groups, 1);
  SegmentPtr high = MakeSegment(groups, 1);
  std::vector<std::int64_t> keys;
  for (std::int64_t i = 0; i < count; ++i) keys.push_back(i * 3 - 7);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
  SplitFiller filler(low.get(), high.get());
  for (const std::int64_t key : keys) {
    const std::uint64_t hash = Hasher{}(key);
    filler.Add(static_cast<std::uint32_t>(hash >> 63), key, ~key, hash);
  }
  EXPECT_EQ(low->size() + high->size(), static_cast<std::uint64_t>(count));
  for (const std::int64_t key : keys) {
    const std::uint64_t hash = Hasher{}(key);
    const Slot* slot = ((hash >> 63) == 0 ? low : high)->Find(key, hash);
    ASSERT_NE(slot, nullptr) << "key " << key;
    EXPECT_EQ(slot->value, ~key);
  }
  ExpectOccupancyIsPrefixes(*low);
  ExpectOccupancyIsPrefixes(*high);
}

TEST(SplitFillerTest, KeysInAnyOrderAreFoundInTheirHalf) {
  SplitAndFind<MixHash>(40, 2 * static_cast<std::int64_t>(Segment::LimitFor(40)) - 10);
  SplitAndFind<LastGroupHash>(5, 2 * static_cast<std::int64_t>(Segment::LimitFor(5)));
  // Larger than full-size segments count their groups on the heap.
  SplitAndFind<MixHash>(kSegmentGroups + 1, 20000);
}

TEST(SegmentTest, ResetForgetsEveryKey) {
  SegmentPtr segment = MakeSegment(8);
  const auto limit = static_cast<std::int64_t>(Segment::LimitFor(8));
  for (std::int64_t key = 0; key < limit; ++key) {
    ASSERT_EQ(segment->Upsert(key, key, MixHash{}(key)), UpsertResult::kInserted);
  }
  EXPECT_EQ(segment->Upsert(limit, 1, MixHash{}(limit)), UpsertResult::kFull);
  EXPECT_EQ(segment->Upsert(5, 55, MixHash{}(5)), UpsertResult::kOverwritten);
  segment->MarkCleared();
  EXPECT_EQ(segment->size(), 0u);
  EXPECT_TRUE(segment->cleared());
  segment->Reset();
  EXPECT_FALSE(segment->cleared());
  for (std::int64_t key = 0; key < limit; ++key)
    EXPECT_EQ(segment->Find(key, MixHash{}(key)), nullptr);
  // Reinserting finds no stale entry to overwrite.
  EXPECT_EQ(segment->Upsert(5, 6, MixHash{}(5)), UpsertResult::kInserted);
  EXPECT_EQ(segment->Find(5, MixHash{}(5))->value, 6);
  ExpectOccupancyIsPrefixes(*segment);
}

#ifdef KORVID_MAP_CHECKS
// Debug and sanitizer builds check the internals' preconditions: a segment
// with no empty slot has no room for a new key, and inserting one stops
// with a message instead of searching forever.
TEST(SegmentDeathTest, BrokenPreconditionStopsWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SegmentPtr segment = MakeSegment(1);
  for (std::uint32_t i = 0; i < Segment::kSlots; ++i) {
    const auto key = static_cast<std::int64_t>(i);
    segment->Place(i, TagOf(MixHash{}(key)), key, key);
  }
  EXPECT_DEATH(segment->InsertNew(99, 99, MixHash{}(99)),
               "IntMap: internal check failed: size_ < slot_count");
}
#endif

}  // namespace
}  // namespace korvid::map_internal
