// The cache of page regions behind large segments that are not full-size:
// a region given back is handed out again for the same size (that is what
// spares a map rebuilt in a loop its page faults), never for another size,
// and the cache stays within its bounds.
#include "map/region_cache.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/alloc_stats.h"

namespace korvid::map_internal {
namespace {

std::uint64_t LiveBytes() { return platform::ReadAllocStats().live_bytes; }

bool Mapped(void* region) { return msync(region, 4096, MS_ASYNC) == 0 || errno != ENOMEM; }

TEST(RegionCacheTest, SizesRoundToPagesBelowAChunkAndToChunksFromOneUp) {
  EXPECT_EQ(RegionBytesFor(kRegionMinBytes), kRegionMinBytes);
  EXPECT_EQ(RegionBytesFor(kRegionMinBytes + 1), kRegionMinBytes + 4096);
  EXPECT_EQ(RegionBytesFor((std::size_t{2} << 20) + 64), std::size_t{4} << 20);
}

TEST(RegionCacheTest, AReleasedRegionServesTheNextRequestOfItsSizeOnly) {
  const std::size_t bytes = RegionBytesFor(100000);
  const std::uint64_t before = LiveBytes();
  void* first = TakeRegion(bytes);
  EXPECT_EQ(LiveBytes(), before + bytes);
  std::memset(first, 0x5A, bytes);
  GiveBackRegion(first, bytes);
  EXPECT_EQ(LiveBytes(), before);

  void* other_size = TakeRegion(bytes + 4096);
  EXPECT_NE(other_size, first);
  void* again = TakeRegion(bytes);
  EXPECT_EQ(again, first);
  EXPECT_EQ(static_cast<unsigned char*>(again)[bytes - 1], 0x5A);  // faulted in already
  GiveBackRegion(other_size, bytes + 4096);
  GiveBackRegion(again, bytes);
  EXPECT_EQ(LiveBytes(), before);
}

TEST(RegionCacheTest, TheOldestRegionsAreUnmappedBeyondTheCachesBounds) {
  const std::size_t bytes = RegionBytesFor(kRegionMinBytes);
  std::vector<void*> regions;
  for (std::size_t i = 0; i <= kCachedRegions; ++i) regions.push_back(TakeRegion(bytes));
  for (void* region : regions) GiveBackRegion(region, bytes);
  EXPECT_FALSE(Mapped(regions.front()));
  EXPECT_TRUE(Mapped(regions.back()));

  // A region larger than the whole cache is never kept.
  const std::size_t huge = RegionBytesFor(kCachedRegionBytes + 1);
  void* region = TakeRegion(huge);
  GiveBackRegion(region, huge);
  EXPECT_FALSE(Mapped(region));
}

TEST(RegionCacheTest, ARefusedAllocationThrowsAndCountsNothing) {
  const std::uint64_t before = LiveBytes();
  platform::FailAllocationAfter(0);
  EXPECT_THROW(TakeRegion(RegionBytesFor(kRegionMinBytes)), std::bad_alloc);
  platform::FailAllocationAfter(-1);
  EXPECT_EQ(LiveBytes(), before);
}

}  // namespace
}  // namespace korvid::map_internal
