// The allocation sampler behind -test.memprofile, driven through the
// counted allocation of this test program.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/alloc_sampler.h"
#include "platform/alloc_stats.h"

namespace {

struct Sums {
  double allocated_objects = 0, allocated_bytes = 0, live_objects = 0, live_bytes = 0;
};

Sums Sum(const std::vector<platform::AllocSite>& sites) {
  Sums s;
  for (const platform::AllocSite& site : sites) {
    EXPECT_FALSE(site.stack.empty());
    s.allocated_objects += site.allocated_objects;
    s.allocated_bytes += site.allocated_bytes;
    s.live_objects += site.live_objects;
    s.live_bytes += site.live_bytes;
  }
  return s;
}

TEST(AllocSampling, RateOneRecordsEveryAllocationAndRelease) {
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(10);  // before sampling starts: only the blocks are sampled
  platform::StartAllocSampling(1);
  double all_bytes = 0, kept_bytes = 0;
  for (int i = 0; i < 10; ++i) {
    blocks.emplace_back(new char[static_cast<std::size_t>(100 * (i + 1))]);
    const double bytes = static_cast<double>(malloc_usable_size(blocks.back().get()));
    all_bytes += bytes;
    if (i % 2 == 1) kept_bytes += bytes;
  }
  for (int i = 0; i < 10; i += 2) blocks[static_cast<std::size_t>(i)].reset();
  const Sums s = Sum(platform::StopAllocSampling());
  EXPECT_EQ(s.allocated_objects, 10);
  EXPECT_EQ(s.allocated_bytes, all_bytes);
  EXPECT_EQ(s.live_objects, 5);
  EXPECT_EQ(s.live_bytes, kept_bytes);
}

// Memory taken outside operator new (the map's chunks) is sampled through
// RecordAllocation and RecordRelease by its address.
TEST(AllocSampling, RecordedBlocksAreSampledByAddress) {
  alignas(64) static char chunk_a[64], chunk_b[64];
  platform::StartAllocSampling(1);
  platform::RecordAllocation(chunk_a, 2 << 20);
  platform::RecordAllocation(chunk_b, 2 << 20);
  platform::RecordRelease(chunk_a, 2 << 20);
  const Sums s = Sum(platform::StopAllocSampling());
  platform::RecordRelease(chunk_b, 2 << 20);
  EXPECT_EQ(s.allocated_objects, 2);
  EXPECT_EQ(s.allocated_bytes, 2.0 * (2 << 20));
  EXPECT_EQ(s.live_objects, 1);
  EXPECT_EQ(s.live_bytes, 2 << 20);
}

// With a mean interval of 4 KiB, about one 1000-byte block in five is
// sampled; the scaled totals still estimate all the traffic. 100000 blocks
// give about 22000 samples: the estimate's relative standard deviation is
// about 0.6 %, so 5 % is far outside chance.
TEST(AllocSampling, ScaledSamplesEstimateTheWholeTraffic) {
  platform::StartAllocSampling(4096);
  double bytes = 0;
  for (int i = 0; i < 100000; ++i) {
    std::unique_ptr<char[]> block(new char[1000]);
    bytes += static_cast<double>(malloc_usable_size(block.get()));
  }
  const Sums s = Sum(platform::StopAllocSampling());
  EXPECT_NEAR(s.allocated_objects, 100000, 5000);
  EXPECT_NEAR(s.allocated_bytes, bytes, bytes * 0.05);
  EXPECT_NEAR(s.live_bytes, 0, 1);
}

}  // namespace
