// The highest live-heap reading of the process's allocation counters while a
// piece of work runs. A second thread reads the counters in a tight loop, so
// that the short-lived peak inside one growth step (old and new storage held
// at once) is seen; the caller adds its own readings between operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace korvid::bench {

class PeakLiveBytes {
 public:
  PeakLiveBytes();  // starts watching
  ~PeakLiveBytes();
  PeakLiveBytes(const PeakLiveBytes&) = delete;
  PeakLiveBytes& operator=(const PeakLiveBytes&) = delete;

  // A reading from the calling thread, for the moments between operations.
  void Sample();
  // Stops watching and answers the highest reading seen.
  std::uint64_t Stop();

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> peak_{0};
  std::thread watcher_;
};

}  // namespace korvid::bench
