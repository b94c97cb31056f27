#include "bench/field/key_sets.h"

#include <array>
#include <limits>
#include <stdexcept>
#include <utility>

#include "bench/field/crafted_keys.h"

namespace korvid::field {
namespace {

constexpr std::array<std::pair<KeyPattern, std::string_view>, 6> kNames = {{
    {KeyPattern::kSequential, "sequential"},
    {KeyPattern::kRandom, "random"},
    {KeyPattern::kStride4096, "stride-2^12"},
    {KeyPattern::kStride2Pow32, "stride-2^32"},
    {KeyPattern::kCraftedIntMap, "crafted-IntMap"},
    {KeyPattern::kCraftedBoost, "crafted-boost"},
}};

// A bijection of 64-bit values (each step is invertible), so distinct
// indices give distinct keys; fixed, so that runs and counts repeat.
std::uint64_t Scatter(std::uint64_t x) {
  x ^= 0x2545F4914F6CDD1Dull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

std::string_view KeyPatternName(KeyPattern pattern) {
  for (const auto& [value, name] : kNames) {
    if (value == pattern) return name;
  }
  return "?";
}

std::optional<KeyPattern> KeyPatternNamed(std::string_view name) {
  for (const auto& [value, known] : kNames) {
    if (known == name) return value;
  }
  return std::nullopt;
}

bool IsCrafted(KeyPattern pattern) {
  return pattern == KeyPattern::kCraftedIntMap || pattern == KeyPattern::kCraftedBoost;
}

KeySet::KeySet(KeyPattern pattern, std::size_t crafted_count) : pattern_(pattern) {
  if (pattern == KeyPattern::kCraftedIntMap) {
    crafted_ = CraftMultiplyFoldKeys(kIntMapMultiplier, crafted_count);
  } else if (pattern == KeyPattern::kCraftedBoost) {
    crafted_ = CraftXorShiftMultiplyKeys(crafted_count);
  }
}

std::int64_t KeySet::Available() const {
  if (IsCrafted(pattern_)) return static_cast<std::int64_t>(crafted_.size());
  // The strided sets stay distinct (and clear of the lowest key, which a
  // compared map reserves) up to 2^31 keys.
  return std::int64_t{1} << 31;
}

std::int64_t KeySet::Key(std::int64_t index) const {
  const auto i = static_cast<std::uint64_t>(index);
  switch (pattern_) {
    case KeyPattern::kSequential:
      return index;
    case KeyPattern::kRandom: {
      // That a key is one of the two reserved ones is as likely as 2^-63.
      return static_cast<std::int64_t>(Scatter(i));
    }
    case KeyPattern::kStride4096:
      return static_cast<std::int64_t>(i << 12);
    case KeyPattern::kStride2Pow32:
      return static_cast<std::int64_t>(i << 32);
    case KeyPattern::kCraftedIntMap:
    case KeyPattern::kCraftedBoost:
      if (index < 0 || index >= Available()) throw std::out_of_range("crafted key set exhausted");
      return crafted_[static_cast<std::size_t>(index)];
  }
  return index;
}

std::vector<std::int64_t> KeySet::Keys(std::int64_t first, std::int64_t count) const {
  std::vector<std::int64_t> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) keys.push_back(Key(first + i));
  return keys;
}

}  // namespace korvid::field
