// The properties the lab relies on, one behaviour per test: creation with and
// without a size hint, set and overwrite, absent reads, clear-all keeping its
// storage, size, moves, and every byte given back on destruction.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

#include "map/int_map.h"
#include "platform/alloc_stats.h"

namespace korvid {
namespace {

// Signed, so that the difference of two readings can be negative instead of wrapping around.
std::int64_t LiveBytes() {
  return static_cast<std::int64_t>(platform::ReadAllocStats().live_bytes);
}

TEST(IntMapTest, NewMapIsEmptyAndHoldsNoStorage) {
  const std::int64_t before = LiveBytes();
  IntMap map;
  // With no storage behind it, the map must still answer lookups and walks: Get reads zero and
  // begin equals end.
  EXPECT_EQ(map.Size(), 0);
  EXPECT_EQ(map.Capacity(), 0u);
  EXPECT_EQ(map.Get(0), 0);
  EXPECT_EQ(map.begin(), map.end());
  EXPECT_EQ(LiveBytes(), before);
}

TEST(IntMapTest, SizeHintMakesThatManySetsCauseNoGrowth) {
  // Close neighbours such as 13, 14, 15 and 8960, 8961 would expose sizing that rounds down and
  // falls one entry short.
  for (const std::int64_t hint : {1, 2, 13, 14, 15, 100, 128, 1000, 8960, 8961, 100000, 300000}) {
    IntMap map(hint);
    const std::size_t capacity = map.Capacity();
    const std::size_t bytes = map.AllocatedBytes();
    EXPECT_GE(capacity, static_cast<std::size_t>(hint));
    // Keys far apart as well as neighbours: no hash pattern may trigger growth.
    for (std::int64_t i = 0; i < hint; ++i) map.Set(i % 2 == 0 ? i : -i * 7919, i);
    // Even i is its own key and odd i becomes a negative one (3 gives -23757), so no two keys
    // coincide and the size must equal the hint.
    EXPECT_EQ(map.Size(), hint);
    EXPECT_EQ(map.Capacity(), capacity) << "hint " << hint;
    EXPECT_EQ(map.AllocatedBytes(), bytes) << "hint " << hint;
  }
}

TEST(IntMapTest, NegativeOrZeroHintGivesAnEmptyGrowableMap) {
  // Cast to unsigned, a negative hint would turn into an enormous size, so it has to be caught
  // before any size arithmetic.
  for (const std::int64_t hint :
       {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{0}}) {
    IntMap map(hint);
    EXPECT_EQ(map.Capacity(), 0u);
    EXPECT_EQ(map.AllocatedBytes(), 0u);
    for (std::int64_t i = 0; i < 50; ++i) map.Set(i, i + 1);
    EXPECT_EQ(map.Size(), 50);
    EXPECT_EQ(map.Get(49), 50);
  }
}

TEST(IntMapTest, SetInsertsAndOverwrites) {
  IntMap map;
  map.Set(5, 50);
  map.Set(6, 60);
  map.Set(5, 55);
  EXPECT_EQ(map.Size(), 2);
  EXPECT_EQ(map.Get(5), 55);
  EXPECT_EQ(map.Get(6), 60);
  map.Set(6, 0);  // a stored zero is still an entry
  EXPECT_EQ(map.Size(), 2);
  // Get reads zero for an absent key too, so only the size above shows that the entry still
  // exists.
  EXPECT_EQ(map.Get(6), 0);
}

TEST(IntMapTest, ExtremeKeysAndValuesAreOrdinary) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t keys[] = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
  IntMap map;
  // Complement cannot overflow, whereas negating kMin would: ~kMin is kMax and ~kMax is kMin. Key
  // 0 gets kMin, so the smallest value is also stored under the key most likely to be mistaken for
  // an empty slot.
  for (const std::int64_t key : keys) map.Set(key, key == 0 ? kMin : ~key);
  EXPECT_EQ(map.Size(), 7);
  EXPECT_EQ(map.Get(kMin), kMax);
  EXPECT_EQ(map.Get(kMax), kMin);
  EXPECT_EQ(map.Get(-1), 0);  // ~(-1): a stored zero
  EXPECT_EQ(map.Get(1), -2);
  EXPECT_EQ(map.Get(0), kMin);
  EXPECT_EQ(map.Get(2), 0);
}

TEST(IntMapTest, GetOfAbsentKeyReadsZeroAndInsertsNothing) {
  IntMap map;
  for (std::int64_t i = 0; i < 1000; ++i) map.Set(i, i + 1);
  const std::size_t bytes = map.AllocatedBytes();
  for (std::int64_t i = 1000; i < 5000; ++i) ASSERT_EQ(map.Get(i), 0);
  EXPECT_EQ(map.Size(), 1000);
  EXPECT_EQ(map.AllocatedBytes(), bytes);
  std::int64_t walked = 0;
  // One stray key of 1000 or more adds a million, so the sum can be 1000 only if the walk meets no
  // such key.
  for (const auto entry : map) walked += entry.key < 1000 ? 1 : 1000000;
  EXPECT_EQ(walked, 1000);
}

// Clear-all on maps grown in every way: hinted, grown without a hint past
// several splits, and grown beyond its hint.
TEST(IntMapTest, ClearKeepsAllStorageAndRefillCausesNoGrowth) {
  struct Case {
    std::int64_t hint;
    std::int64_t entries;
  };
  for (const Case c :
       {Case{100000, 100000}, Case{0, 100000}, Case{0, 1048576}, Case{0, 37}, Case{1000, 5000}}) {
    IntMap map(c.hint);
    for (std::int64_t i = 0; i < c.entries; ++i) map.Set(i, i);
    const std::size_t capacity = map.Capacity();
    const std::size_t bytes = map.AllocatedBytes();
    const std::int64_t live = LiveBytes();
    map.Clear();
    EXPECT_EQ(map.Size(), 0);
    EXPECT_EQ(map.Capacity(), capacity);
    EXPECT_EQ(map.AllocatedBytes(), bytes);
    EXPECT_EQ(LiveBytes(), live);
    EXPECT_EQ(map.Get(0), 0);
    // This key held entries - 1, which is not zero in these cases, so a stale entry would show.
    EXPECT_EQ(map.Get(c.entries - 1), 0);
    EXPECT_EQ(map.begin(), map.end());
    // Doubled values tell a refilled entry from one left over: with 37 entries the last key must
    // read 72, not 36.
    for (std::int64_t i = 0; i < c.entries; ++i) map.Set(i, 2 * i);
    EXPECT_EQ(map.Capacity(), capacity) << "entries " << c.entries;
    EXPECT_EQ(map.AllocatedBytes(), bytes) << "entries " << c.entries;
    EXPECT_EQ(map.Size(), c.entries);
    EXPECT_EQ(map.Get(c.entries - 1), 2 * (c.entries - 1));
  }
}

TEST(IntMapTest, DestructionGivesEveryByteBack) {
  for (const std::int64_t entries : {1, 100, 100000, 1048576}) {
    for (const bool hinted : {false, true}) {
      const std::int64_t before = LiveBytes();
      {
        IntMap map(hinted ? entries : 0);
        for (std::int64_t i = 0; i < entries; ++i) map.Set(i, i);
        // The process-wide counter may exceed the map's own count, for instance by heap rounding,
        // so only a lower bound is checked.
        EXPECT_GE(LiveBytes() - before, static_cast<std::int64_t>(map.AllocatedBytes()));
        // Destruction then starts from a map of size zero that still owns its storage, which must
        // be freed all the same.
        map.Clear();
      }
      EXPECT_EQ(LiveBytes(), before) << entries << " entries, hinted " << hinted;
    }
  }
}

TEST(IntMapTest, MovesTransferEntriesAndLeaveAnEmptyUsableMap) {
  const std::int64_t before = LiveBytes();
  {
    IntMap source;
    for (std::int64_t i = 0; i < 20000; ++i) source.Set(i, -i);
    IntMap moved(std::move(source));
    EXPECT_EQ(moved.Size(), 20000);
    EXPECT_EQ(moved.Get(19999), -19999);
    EXPECT_EQ(source.Size(), 0);  // NOLINT(bugprone-use-after-move): moved-from state is defined
    EXPECT_EQ(source.Get(1), 0);
    // Writing to the moved-from map makes it allocate again, so it too has storage to return at
    // the end of the block.
    source.Set(1, 1);
    EXPECT_EQ(source.Get(1), 1);

    // The target owns storage and an entry for key 7 beforehand. Assignment must release the one
    // and drop the other, so Get(7) changes from 7 to -7.
    IntMap target(500);
    target.Set(7, 7);
    target = std::move(moved);
    EXPECT_EQ(target.Size(), 20000);
    EXPECT_EQ(target.Get(7), -7);
    // Self-move must keep the entries; releasing the target's storage before taking the source's
    // would lose them all.
    target = std::move(target);
    EXPECT_EQ(target.Size(), 20000);
  }
  // Read after the block, when all three maps are gone: storage leaked by a move or freed twice
  // would unbalance the count.
  EXPECT_EQ(LiveBytes(), before);
}

}  // namespace
}  // namespace korvid
