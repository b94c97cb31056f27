#include "peak_live_bytes.h"

#include "platform/alloc_stats.h"

namespace korvid::bench {
namespace {

// A reading taken while another thread allocates can be torn: the counters are
// read one after the other, so it may come out too low, or even below zero.
// It is never too high, so the highest plausible reading is a lower bound of
// the true peak; torn readings below zero wrap to huge values and are dropped.
void Raise(std::atomic<std::uint64_t>& peak, std::uint64_t reading) {
  if (reading > (std::uint64_t{1} << 62)) return;
  std::uint64_t seen = peak.load(std::memory_order_relaxed);
  while (reading > seen && !peak.compare_exchange_weak(seen, reading, std::memory_order_relaxed)) {
  }
}

}  // namespace

PeakLiveBytes::PeakLiveBytes() {
  peak_.store(platform::ReadAllocStats().live_bytes);
  watcher_ = std::thread([this] {
    while (!stop_.load(std::memory_order_relaxed)) {
      Raise(peak_, platform::ReadAllocStats().live_bytes);
    }
  });
}

PeakLiveBytes::~PeakLiveBytes() {
  if (watcher_.joinable()) Stop();
}

void PeakLiveBytes::Sample() { Raise(peak_, platform::ReadAllocStats().live_bytes); }

std::uint64_t PeakLiveBytes::Stop() {
  stop_.store(true);
  if (watcher_.joinable()) watcher_.join();
  Sample();
  return peak_.load();
}

}  // namespace korvid::bench
