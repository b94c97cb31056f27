// Pinning: a thread pinned to a processor runs there and threads it starts
// inherit it; a refused pin leaves the thread's set as it was.
#include "platform/processor_placement.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Restores the calling thread's set when a test is done with it.
class PlacementTest : public testing::Test {
 protected:
  void SetUp() override {
    allowed_ = AllowedProcessors();
    ASSERT_FALSE(allowed_.empty());
  }
  void TearDown() override { EXPECT_TRUE(SetCurrentThreadProcessors(allowed_)); }
  std::vector<int> allowed_;
};

TEST_F(PlacementTest, AllowedProcessorsAreAscendingAndIncludeTheCurrentOne) {
  EXPECT_TRUE(std::is_sorted(allowed_.begin(), allowed_.end()));
  EXPECT_EQ(std::adjacent_find(allowed_.begin(), allowed_.end()), allowed_.end());
  EXPECT_NE(std::find(allowed_.begin(), allowed_.end(), CurrentProcessor()), allowed_.end());
}

TEST_F(PlacementTest, APinnedThreadRunsOnItsProcessorAndItsChildrenInheritIt) {
  for (int processor : allowed_) {
    ASSERT_TRUE(PinCurrentThreadTo(processor));
    EXPECT_EQ(AllowedProcessors(), std::vector<int>{processor});
    EXPECT_EQ(CurrentProcessor(), processor);
    int child_ran_on = -2;
    std::thread([&] { child_ran_on = CurrentProcessor(); }).join();
    EXPECT_EQ(child_ran_on, processor);
  }
}

TEST_F(PlacementTest, ARefusedPinLeavesTheSetAsItWas) {
  for (int processor : {-1, CPU_SETSIZE, CPU_SETSIZE - 1}) {
    if (std::find(allowed_.begin(), allowed_.end(), processor) != allowed_.end()) continue;
    EXPECT_FALSE(PinCurrentThreadTo(processor)) << processor;
    EXPECT_EQ(AllowedProcessors(), allowed_) << processor;
  }
  EXPECT_FALSE(SetCurrentThreadProcessors({}));
  EXPECT_EQ(AllowedProcessors(), allowed_);
}

TEST_F(PlacementTest, APinIsUndoneBySettingTheEarlierSet) {
  ASSERT_TRUE(PinCurrentThreadTo(allowed_.back()));
  ASSERT_TRUE(SetCurrentThreadProcessors(allowed_));
  EXPECT_EQ(AllowedProcessors(), allowed_);
}

}  // namespace
}  // namespace platform
