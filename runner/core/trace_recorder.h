// The run's trace: spans of tests, benchmark runs, calls of benchmark
// functions and clock pauses, each on the track of the thread that ran it.
// Off unless StartTrace was called; then a span costs a clock reading and
// one uncontended lock at each end. Safe to use from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace runner::trace {

struct Arg {
  std::string key;
  std::variant<std::int64_t, std::string> value;
};

struct Span {
  std::string name;
  std::string category;
  int track = 0;
  std::int64_t start_ns = 0;     // since the trace started
  std::int64_t duration_ns = 0;  // -1 while the span is open
  std::vector<Arg> args;
};

struct Track {
  int id = 0;
  std::string name;
};

struct Snapshot {
  std::vector<Track> tracks;  // in the order they were first used
  std::vector<Span> spans;    // in the order they were opened
};

namespace internal {
extern bool g_on;
}  // namespace internal

// Whether the run records a trace. Set once before any task starts.
inline bool On() { return internal::g_on; }

// Starts recording; the calling thread's track is named "main".
void StartTrace();

// Gives the calling thread a track of its own with this name. A thread that
// records without one gets a track named after its number.
void NameThisThreadsTrack(std::string_view name);

// Nanoseconds since the trace started, on the monotonic clock.
std::int64_t NowNs();

using SpanId = std::size_t;
inline constexpr SpanId kNoSpan = static_cast<SpanId>(-1);

// Opens a span on the calling thread's track; kNoSpan when not recording.
SpanId Begin(std::string_view name, std::string_view category);
// Closes an open span, adding args; a kNoSpan id is ignored.
void End(SpanId id, std::vector<Arg> args = {});
// Records a span whose times are known, on the calling thread's track.
void Add(std::string_view name, std::string_view category, std::int64_t start_ns,
         std::int64_t end_ns, std::vector<Arg> args = {});

// Everything recorded so far. Spans still open are closed as of now and get
// the arg "unfinished": 1, so that a trace taken while a test runs (when
// the time-limit alarm goes off) is complete as far as it goes.
Snapshot TakeSnapshot();

// Opens a span on construction and closes it when it goes out of scope
// (or at End, with args).
class ScopedSpan {
 public:
  ScopedSpan(std::string_view name, std::string_view category)
      : id_(On() ? Begin(name, category) : kNoSpan) {}
  ~ScopedSpan() { End(); }
  ScopedSpan(const ScopedSpan&) = delete;
  ScopedSpan& operator=(const ScopedSpan&) = delete;

  void End(std::vector<Arg> args = {}) {
    if (id_ == kNoSpan) return;
    trace::End(id_, std::move(args));
    id_ = kNoSpan;
  }

 private:
  SpanId id_;
};

}  // namespace runner::trace
