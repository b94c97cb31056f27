// The time-limit message: running tests sorted, durations rounded to whole
// seconds.
#include "runner/alarm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace runner {
namespace {

TEST(TimeoutMessage, SortsEntriesAndRoundsToWholeSeconds) {
  const auto now = MonoClock::now();
  using std::chrono::milliseconds;
  // The entries stand out of name order so that the sorting shows. The durations sit around the
  // half second: 1499 ms rounds down to 1s, 2500 ms goes up to 3s and 4700 ms to 5s.
  const std::vector<RunState::Running> running = {{"TestZ", now - milliseconds(4700)},
                                                  {"TestA", now - milliseconds(1499)},
                                                  {"TestM", now - milliseconds(2500)}};
  EXPECT_EQ(TimeoutMessage(5'000'000'000, running, now),
            "test timed out after 5s\nrunning tests:\n\tTestA (1s)\n\tTestM (3s)\n\tTestZ (5s)");
  // With nothing running, the heading is left out along with the list.
  EXPECT_EQ(TimeoutMessage(90'000'000'000, {}, now), "test timed out after 1m30s");
}

}  // namespace
}  // namespace runner
