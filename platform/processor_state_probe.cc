#include "platform/processor_state_probe.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/processor_placement.h"

namespace platform {
namespace {

// 256 KiB: past every first-level data cache, inside every second-level one
// of current x86 and arm cores, so the loads hit the second level and their
// speed is the core's ability to keep many of them in flight.
constexpr std::size_t kProbeWords = std::size_t{256} * 1024 / sizeof(std::uint64_t);
constexpr int kLoadsPerPass = 16384;
// The first pass brings the arrays into the cache; the best of the others
// is the figure, which an interruption in one of them does not reach.
constexpr int kPasses = 5;

// The words the probe loads, and the positions it loads them from: a fixed
// pseudo-random sequence, read from a table rather than computed. Positions
// computed from the loop counter (a multiplicative hash) step through the
// array at a nearly constant stride, which the core learns: such a probe
// read 0.44 ns per load the first time after other work and 0.64 ns when
// repeated, a change of its own making. Static rather than on the heap: a
// probe taken beside a measurement that counts allocations must not add one.
struct ProbeArrays {
  alignas(64) std::uint64_t words[kProbeWords];
  alignas(64) std::uint32_t positions[kLoadsPerPass];
  ProbeArrays() {
    for (std::size_t i = 0; i < kProbeWords; ++i) words[i] = i;
    std::uint64_t x = 0x9E3779B97F4A7C15u;  // xorshift64
    for (std::uint32_t& position : positions) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      position = static_cast<std::uint32_t>(x % kProbeWords);
    }
  }
};

const ProbeArrays& Arrays() {
  static const ProbeArrays arrays;
  return arrays;
}

// Every load's position comes from the table, not from an earlier load, so
// the loads are independent and the core overlaps as many as it can.
[[gnu::noinline]] std::uint64_t OnePass(const ProbeArrays& arrays) {
  std::uint64_t sum = 0;
  for (std::uint32_t position : arrays.positions) sum += arrays.words[position];
  return sum;
}

}  // namespace

ProbeReading ProbeProcessorState() {
  const ProbeArrays& arrays = Arrays();
  const int processor = CurrentProcessor();
  double best_ns = std::numeric_limits<double>::infinity();
  std::uint64_t sink = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    sink += OnePass(arrays);
    const auto stop = std::chrono::steady_clock::now();
    if (pass > 0)
      best_ns = std::min(best_ns, std::chrono::duration<double, std::nano>(stop - start).count());
  }
  // Keeps the loads: the compiler may not drop a pass whose sum is observed.
  asm volatile("" : : "r"(sink) : "memory");
  return {processor, best_ns / kLoadsPerPass};
}

std::vector<std::size_t> SamplesInOtherState(std::span<const double> ns_per_load) {
  std::vector<std::pair<double, std::size_t>> sorted;
  for (std::size_t i = 0; i < ns_per_load.size(); ++i) {
    if (ns_per_load[i] > 0 && std::isfinite(ns_per_load[i])) sorted.emplace_back(ns_per_load[i], i);
  }
  if (sorted.size() < 2) return {};
  std::sort(sorted.begin(), sorted.end());

  std::size_t split = 1;  // the first figure of the upper side
  double widest = 0;
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    const double step = sorted[k].first / sorted[k - 1].first;
    if (step > widest) {
      widest = step;
      split = k;
    }
  }
  const double lower_spread = sorted[split - 1].first / sorted.front().first;
  const double upper_spread = sorted.back().first / sorted[split].first;
  if (widest < kStateStepRatio || widest <= std::max(lower_spread, upper_spread)) return {};

  const std::size_t upper_count = sorted.size() - split;
  const bool name_lower = split < upper_count;
  std::vector<std::size_t> named;
  for (std::size_t k = name_lower ? 0 : split; k < (name_lower ? split : sorted.size()); ++k) {
    named.push_back(sorted[k].second);
  }
  std::sort(named.begin(), named.end());
  return named;
}

}  // namespace platform
