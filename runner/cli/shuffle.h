// Shuffling the test and benchmark tables for -test.shuffle: the seed from
// the option value and a fixed generator, so one seed gives one order on
// every run and every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/core/result.h"

namespace runner {

// A splitmix64 generator: small, seedable with any 64-bit value (0 too), and
// the same sequence everywhere, unlike the standard distributions.
class ShuffleGenerator {
 public:
  explicit ShuffleGenerator(std::int64_t seed) : state_(static_cast<std::uint64_t>(seed)) {}

  std::uint64_t Next();
  // Uniform in [0, bound]; rejection sampling keeps it unbiased.
  std::uint64_t UpTo(std::uint64_t bound);

 private:
  std::uint64_t state_;
};

// Fisher–Yates from the last position down: position i swaps with a position
// drawn uniformly from 0 to i.
template <typename T>
void ShuffleTable(std::vector<T>& table, ShuffleGenerator& generator) {
  for (std::size_t i = table.size(); i-- > 1;) {
    const auto j = static_cast<std::size_t>(generator.UpTo(i));
    std::swap(table[i], table[j]);
  }
}

// The seed that the -test.shuffle value asks for: nullopt for "off", the
// current time for "on", else the value as a decimal signed 64-bit integer.
// A bad value gives the whole message line
// ("testing: -shuffle should be \"off\", \"on\", or a valid integer: ...\n").
Result<std::optional<std::int64_t>> ShuffleSeed(std::string_view value,
                                                std::int64_t now_unix_nanos);

}  // namespace runner
