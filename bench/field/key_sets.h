// The key sets of the field sweep. Each is an endless stream of distinct
// keys, key(0), key(1), ...: a map of n entries holds key(0..n-1), churn
// inserts the keys after those, and misses look up keys far past both.
// Crafted sets are finite: their keys are made when the set is built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvid::field {

enum class KeyPattern {
  kSequential,     // 0, 1, 2, ...
  kRandom,         // uniform random 64-bit, without repeats
  kStride4096,     // i * 2^12
  kStride2Pow32,   // i * 2^32
  kCraftedIntMap,  // crafted against IntMap's multiply-fold hash
  kCraftedBoost,   // crafted against Boost's fixed mix
};

std::string_view KeyPatternName(KeyPattern pattern);
std::optional<KeyPattern> KeyPatternNamed(std::string_view name);
bool IsCrafted(KeyPattern pattern);

// The multiplier of IntMap's hash today, which the IntMap-crafted keys target.
inline constexpr std::uint64_t kIntMapMultiplier = 0x9E3779B97F4A7C15ull;

class KeySet {
 public:
  // A crafted set holds `crafted_count` keys (the stream ends there); the
  // other sets ignore it.
  KeySet(KeyPattern pattern, std::size_t crafted_count);

  KeyPattern pattern() const { return pattern_; }
  // How many keys the stream has; the largest int64 for the endless ones.
  std::int64_t Available() const;
  std::int64_t Key(std::int64_t index) const;
  // key(first), ..., key(first + count - 1).
  std::vector<std::int64_t> Keys(std::int64_t first, std::int64_t count) const;

 private:
  KeyPattern pattern_;
  std::vector<std::int64_t> crafted_;
};

}  // namespace korvid::field
