// Where a benchmark's measured time comes from: the monotonic clock in a
// run, made-up readings in tests.
#pragma once

#include <cstdint>

namespace runner {

class BenchClock {
 public:
  virtual ~BenchClock() = default;
  // Nanoseconds since a fixed point of the clock's choosing; never
  // decreasing.
  virtual std::int64_t NowNs() = 0;
};

// The process's monotonic clock (std::chrono::steady_clock).
BenchClock& SteadyBenchClock();

}  // namespace runner
