#include "runner/core/trace_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace runner::trace {
namespace {

// Threads record at the same time: each gets a track of its own under the
// name it gave, every span lands on its thread's track, and a span still
// open when the snapshot is taken is closed there and marked.
TEST(TraceRecorder, ThreadsRecordOnTracksOfTheirOwn) {
  StartTrace();
  const SpanId open = Begin("still running", "test");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      NameThisThreadsTrack("worker " + std::to_string(t));
      for (int i = 0; i < 500; ++i) {
        ScopedSpan span("span of " + std::to_string(t), "call");
        const std::int64_t now = NowNs();
        Add("pause of " + std::to_string(t), "clock", now, now + 1);
        span.End({{"i", std::int64_t{i}}});
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const Snapshot snapshot = TakeSnapshot();
  ASSERT_GE(snapshot.tracks.size(), 5u);
  EXPECT_EQ(snapshot.tracks[0].name, "main");
  for (int t = 0; t < 4; ++t) {
    const std::string name = "worker " + std::to_string(t);
    const auto track = std::find_if(snapshot.tracks.begin(), snapshot.tracks.end(),
                                    [&](const Track& k) { return k.name == name; });
    ASSERT_NE(track, snapshot.tracks.end()) << name;
    int spans = 0, pauses = 0;
    for (const Span& span : snapshot.spans) {
      if (span.track != track->id) continue;
      EXPECT_GE(span.duration_ns, 0);
      if (span.name == "span of " + std::to_string(t)) {
        ASSERT_EQ(span.args.size(), 1u);
        EXPECT_EQ(std::get<std::int64_t>(span.args[0].value), spans);
        ++spans;
      }
      if (span.name == "pause of " + std::to_string(t)) ++pauses;
    }
    EXPECT_EQ(spans, 500);
    EXPECT_EQ(pauses, 500);
  }
  const Span& running = snapshot.spans[open];
  EXPECT_EQ(running.name, "still running");
  EXPECT_EQ(running.track, snapshot.tracks[0].id);
  ASSERT_EQ(running.args.size(), 1u);
  EXPECT_EQ(running.args[0].key, "unfinished");

  // The snapshot did not close the span itself.
  End(open);
  EXPECT_TRUE(TakeSnapshot().spans[open].args.empty());
}

}  // namespace
}  // namespace runner::trace
