/*
 * Supplies the clock for real measurements: one stateless object over std::chrono::steady_clock,
 * built on first use and shared by its callers.
 */
#include "runner/bench/bench_clock.h"

#include <chrono>

namespace runner {
namespace {

class SteadyClock final : public BenchClock {
 public:
  std::int64_t NowNs() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace

BenchClock& SteadyBenchClock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace runner
