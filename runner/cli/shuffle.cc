/*
 * Reads a seed from the shuffle option's text and turns a seed into random draws. Next advances
 * the state by a fixed step and scrambles a copy of it; UpTo reduces such draws to a range.
 */
#include "runner/cli/shuffle.h"

#include <string>

#include "runner/cli/option_values.h"
#include "runner/text/quote.h"

namespace runner {

std::uint64_t ShuffleGenerator::Next() {
  state_ += 0x9E3779B97F4A7C15u;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::uint64_t ShuffleGenerator::UpTo(std::uint64_t bound) {
  // At the largest bound, bound + 1 would wrap to 0 and the remainders below would divide by zero.
  if (bound == ~std::uint64_t{0}) return Next();
  const std::uint64_t range = bound + 1;
  // Draws below `threshold` would favour the small results; 2^64 mod range of
  // them exist.
  const std::uint64_t threshold = (0 - range) % range;
  // For bound 2, range is 3 and threshold is 1: only a draw of 0 is repeated, which leaves 2^64 -
  // 1 draws, a multiple of 3.
  std::uint64_t draw = Next();
  while (draw < threshold) draw = Next();
  return draw % range;
}

Result<std::optional<std::int64_t>> ShuffleSeed(std::string_view value,
                                                std::int64_t now_unix_nanos) {
  using SeedResult = Result<std::optional<std::int64_t>>;
  if (value == "off") return SeedResult::Ok(std::nullopt);
  if (value == "on") return SeedResult::Ok(now_unix_nanos);
  const SignedNumber seed = ParseSignedNumber(value, NumberSyntax::kDecimal);
  if (seed.status == NumberStatus::kOk) return SeedResult::Ok(seed.value);
  const char* reason =
      seed.status == NumberStatus::kRange ? "value out of range" : "invalid syntax";
  return SeedResult::Error(
      "testing: -shuffle should be \"off\", \"on\", or a "
      "valid integer: parsing " +
      Quote(value) + ": " + reason + "\n");
}

}  // namespace runner
