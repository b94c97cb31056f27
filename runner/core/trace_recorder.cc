/*
 * Collects timed spans from several threads in one recorder guarded by a mutex. StartTrace sets
 * the clock origin and the flag that Begin and Add test. Begin returns an index with which End
 * fills in the duration, and TakeSnapshot copies the lot, closing open spans in the copy.
 */
#include "runner/core/trace_recorder.h"

#include <chrono>
#include <mutex>

namespace runner::trace {
namespace internal {
bool g_on = false;
}  // namespace internal

namespace {

struct Recorder {
  std::mutex mutex;
  std::chrono::steady_clock::time_point start;
  Snapshot data;
  int next_track = 1;
};

Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

thread_local int t_track = 0;  // 0: this thread has no track yet

// REQUIRES: the recorder's lock is held.
int TrackLocked(Recorder& r, std::string_view name) {
  if (t_track == 0) {
    t_track = r.next_track++;
    r.data.tracks.push_back(
        Track{t_track, name.empty() ? "thread " + std::to_string(t_track) : std::string(name)});
  }
  return t_track;
}

}  // namespace

void StartTrace() {
  Recorder& r = TheRecorder();
  {
    std::lock_guard lock(r.mutex);
    r.start = std::chrono::steady_clock::now();
    TrackLocked(r, "main");
  }
  // Comes last, when the clock origin and the main track are in place. The flag is a plain bool,
  // so other threads that read it must start after this call.
  internal::g_on = true;
}

void NameThisThreadsTrack(std::string_view name) {
  if (!On()) return;
  Recorder& r = TheRecorder();
  std::lock_guard lock(r.mutex);
  // Dropping the old number makes TrackLocked open a new track even if this thread had one; spans
  // already recorded keep theirs.
  t_track = 0;
  TrackLocked(r, name);
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              TheRecorder().start)
      .count();
}

SpanId Begin(std::string_view name, std::string_view category) {
  if (!On()) return kNoSpan;
  const std::int64_t now = NowNs();
  Recorder& r = TheRecorder();
  std::lock_guard lock(r.mutex);
  const int track = TrackLocked(r, "");
  // Duration -1 marks the span as open until End replaces it. The returned index stays valid
  // because spans are only ever appended.
  r.data.spans.push_back(Span{std::string(name), std::string(category), track, now, -1, {}});
  return r.data.spans.size() - 1;
}

void End(SpanId id, std::vector<Arg> args) {
  if (id == kNoSpan) return;
  // Read before taking the lock, so that waiting for other threads does not lengthen the span.
  const std::int64_t now = NowNs();
  Recorder& r = TheRecorder();
  std::lock_guard lock(r.mutex);
  Span& span = r.data.spans[id];
  span.duration_ns = now - span.start_ns;
  for (Arg& arg : args) span.args.push_back(std::move(arg));
}

void Add(std::string_view name, std::string_view category, std::int64_t start_ns,
         std::int64_t end_ns, std::vector<Arg> args) {
  if (!On()) return;
  Recorder& r = TheRecorder();
  std::lock_guard lock(r.mutex);
  const int track = TrackLocked(r, "");
  r.data.spans.push_back(Span{std::string(name), std::string(category), track, start_ns,
                              end_ns - start_ns, std::move(args)});
}

Snapshot TakeSnapshot() {
  const std::int64_t now = NowNs();
  Recorder& r = TheRecorder();
  std::lock_guard lock(r.mutex);
  Snapshot copy = r.data;
  for (Span& span : copy.spans) {
    if (span.duration_ns >= 0) continue;
    span.duration_ns = now - span.start_ns;
    span.args.push_back(Arg{"unfinished", std::int64_t{1}});
  }
  return copy;
}

}  // namespace runner::trace
