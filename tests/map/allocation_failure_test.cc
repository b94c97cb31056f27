// Memory running out in the middle of growth: for every allocation a build
// makes, the build is repeated with that allocation failing. The failing Set
// must throw std::bad_alloc and leave the map as it was before that Set (every
// entry there, findable and walked once), usable afterwards, and dropping it
// must give every byte back.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "map/int_map.h"
#include "map/int_table.h"
#include "map_test_support.h"
#include "platform/alloc_stats.h"

namespace korvid::map_internal {
namespace {

std::int64_t LiveBytesNow() {
  return static_cast<std::int64_t>(platform::ReadAllocStats().live_bytes);
}

// Disarms the failure when a check fails part way.
struct FailureGuard {
  ~FailureGuard() { platform::FailAllocationAfter(-1); }
};

// The map holds exactly keys 0..count-1, key i mapped to i.
template <class Hasher>
void ExpectFirstKeys(const IntTable<Hasher>& map, std::int64_t count) {
  ASSERT_EQ(map.Size(), count);
  for (std::int64_t i = 0; i < count; i += count / 4000 + 1) ASSERT_EQ(map.Get(i), i);
  if (count > 0) {
    ASSERT_EQ(map.Get(count - 1), count - 1);
  }
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  std::int64_t walked = 0;
  for (const auto entry : map) {
    ASSERT_TRUE(entry.key >= 0 && entry.key < count && entry.value == entry.key);
    ASSERT_FALSE(seen[static_cast<std::size_t>(entry.key)]) << "key walked twice";
    seen[static_cast<std::size_t>(entry.key)] = true;
    ++walked;
  }
  ASSERT_EQ(walked, count);
}

// Builds keys 0..entries-1 into a map made with `hint`, with allocation
// number k failing, for every k the build makes.
template <class Hasher>
void FailEveryAllocationOfABuild(std::int64_t hint, std::int64_t entries) {
  std::uint64_t allocations = 0;
  {
    const std::uint64_t before = platform::ReadAllocStats().allocations;
    IntTable<Hasher> map(hint);
    for (std::int64_t i = 0; i < entries; ++i) map.Set(i, i);
    allocations = platform::ReadAllocStats().allocations - before;
  }
  ASSERT_GT(allocations, 0u);
  for (std::uint64_t k = 0; k <= allocations; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << allocations);
    const std::int64_t base = LiveBytesNow();
    {
      FailureGuard guard;
      std::int64_t held = 0;
      bool threw = false;
      platform::FailAllocationAfter(static_cast<std::int64_t>(k));
      try {
        IntTable<Hasher> map(hint);
        for (; held < entries; ++held) {
          try {
            map.Set(held, held);
          } catch (const std::bad_alloc&) {
            threw = true;
            break;
          }
        }
        platform::FailAllocationAfter(-1);
        ExpectFirstKeys(map, held);
        if (threw) {
          // Usable afterwards: the Set that failed now succeeds.
          map.Set(held, held);
          ExpectFirstKeys(map, held + 1);
        }
      } catch (const std::bad_alloc&) {
        threw = true;  // the hinted constructor itself failed
      }
      EXPECT_EQ(threw, k < allocations);
    }
    ASSERT_EQ(LiveBytesNow(), base) << "bytes leaked";
  }
}

TEST(AllocationFailureTest, BuildWithoutHintToTwoToTheTwentySurvivesEveryFailure) {
#if defined(__SANITIZE_THREAD__)
  // One thread, several hundred builds of 2^20 entries: six minutes under
  // the thread sanitizer, which has no race to look for here. The release
  // and address-sanitizer suites run it.
  GTEST_SKIP() << "single-threaded and slow under the thread sanitizer";
#endif
  FailEveryAllocationOfABuild<MixHash>(0, std::int64_t{1} << 20);
}

TEST(AllocationFailureTest, HintedBuildAndGrowthPastTheHintSurviveEveryFailure) {
  FailEveryAllocationOfABuild<MixHash>(30000, 200000);
}

// Keys that splits cannot separate make segments grow instead.
TEST(AllocationFailureTest, GrowthOfSegmentsThatCannotSplitSurvivesEveryFailure) {
  FailEveryAllocationOfABuild<FourValuedHash>(0, 40000);
}

}  // namespace
}  // namespace korvid::map_internal
