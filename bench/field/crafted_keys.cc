#include "bench/field/crafted_keys.h"

#include <cmath>
#include <limits>
#include <utility>

namespace korvid::field {
namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

struct Vector2 {
  Int128 x;
  Int128 y;
};

long double Dot(const Vector2& a, const Vector2& b) {
  return static_cast<long double>(a.x) * static_cast<long double>(b.x) +
         static_cast<long double>(a.y) * static_cast<long double>(b.y);
}

// A reduced basis of the lattice {(x, y) : y = x * multiplier mod 2^64}:
// two short, nearly orthogonal vectors (Lagrange's reduction). The
// products are exact; only the rounding step's quotient is computed in long
// double, where a quotient off by one costs one more turn of the loop.
std::pair<Vector2, Vector2> ReducedBasis(std::uint64_t multiplier) {
  Vector2 u{1, static_cast<Int128>(multiplier)};
  Vector2 v{0, static_cast<Int128>(1) << 64};
  for (int turn = 0; turn < 1000; ++turn) {
    if (Dot(u, u) > Dot(v, v)) std::swap(u, v);
    const long double quotient = std::roundl(Dot(u, v) / Dot(u, u));
    if (quotient == 0) break;
    const auto q = static_cast<Int128>(quotient);
    v = Vector2{v.x - q * u.x, v.y - q * u.y};
  }
  return {u, v};
}

// The closed range of whole t for which low <= base + t * step < high,
// widened by one on each side: the caller checks every point exactly.
std::pair<Int128, Int128> StepRange(long double base, long double step, long double low,
                                    long double high) {
  if (step == 0) {
    if (base >= low && base < high)
      return {std::numeric_limits<std::int64_t>::min() / 4,
              std::numeric_limits<std::int64_t>::max() / 4};
    return {1, 0};
  }
  long double first = (low - base) / step;
  long double last = (high - base) / step;
  if (first > last) std::swap(first, last);
  return {static_cast<Int128>(std::floor(first)) - 1, static_cast<Int128>(std::ceil(last)) + 1};
}

struct Box {
  Int128 x_low, x_high;  // [x_low, x_high)
  Int128 y_low, y_high;
};

// Visits every lattice point inside `box` until `visit` answers false.
template <class Visit>
void ForEachLatticePoint(const Vector2& u, const Vector2& v, const Box& box, Visit visit) {
  const auto ld = [](Int128 value) { return static_cast<long double>(value); };
  const long double det = ld(u.x) * ld(v.y) - ld(u.y) * ld(v.x);
  // The box's corners in lattice coordinates bound the first coordinate.
  long double a_min = std::numeric_limits<long double>::max();
  long double a_max = std::numeric_limits<long double>::lowest();
  for (const Int128 x : {box.x_low, box.x_high}) {
    for (const Int128 y : {box.y_low, box.y_high}) {
      const long double a = (ld(x) * ld(v.y) - ld(y) * ld(v.x)) / det;
      a_min = std::min(a_min, a);
      a_max = std::max(a_max, a);
    }
  }
  for (auto a = static_cast<Int128>(std::floor(a_min)) - 1;
       a <= static_cast<Int128>(std::ceil(a_max)) + 1; ++a) {
    const Int128 base_x = a * u.x;
    const Int128 base_y = a * u.y;
    const auto [bx_low, bx_high] = StepRange(ld(base_x), ld(v.x), ld(box.x_low), ld(box.x_high));
    const auto [by_low, by_high] = StepRange(ld(base_y), ld(v.y), ld(box.y_low), ld(box.y_high));
    for (Int128 b = std::max(bx_low, by_low); b <= std::min(bx_high, by_high); ++b) {
      const Int128 x = base_x + b * v.x;
      const Int128 y = base_y + b * v.y;
      if (x < box.x_low || x >= box.x_high || y < box.y_low || y >= box.y_high) continue;
      if (!visit(static_cast<std::uint64_t>(x))) return;
    }
  }
}

bool ReservedKey(std::uint64_t key) {
  // The two keys the compared maps may reserve as markers (empty, erased).
  constexpr std::uint64_t kLowest = std::uint64_t{1} << 63;
  return key == kLowest || key == kLowest + 1;
}

std::uint64_t XorShift23(std::uint64_t z) { return z ^ (z >> 23); }
std::uint64_t InverseXorShift23(std::uint64_t y) { return y ^ (y >> 23) ^ (y >> 46); }

constexpr std::uint64_t kXmxMultiplier = 0xff51afd7ed558ccdull;

// The inverse of an odd number modulo 2^64 by Newton's iteration: each
// step doubles the correct low bits, from 3 (x * x = 1 mod 8 for odd x).
std::uint64_t InverseModTwo64(std::uint64_t odd) {
  std::uint64_t inverse = odd;
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}

}  // namespace

std::uint64_t MultiplyFoldHash(std::uint64_t multiplier, std::int64_t key) {
  const UInt128 product = static_cast<UInt128>(static_cast<std::uint64_t>(key)) * multiplier;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::vector<std::int64_t> CraftMultiplyFoldKeys(std::uint64_t multiplier, std::size_t count,
                                                SharedHashBits shared) {
  std::vector<std::int64_t> keys;
  keys.reserve(count);
  const int low_bits = 64 - shared.top_bits;
  const auto [u, v] = ReducedBasis(multiplier);
  const std::uint64_t tag_mask = (std::uint64_t{1} << shared.tag_bits) - 1;
  constexpr std::uint64_t kTag = 0x5A;
  // The high word's top bits pick the range of x; kept at a third of the
  // largest high word so that the whole range of x stays below 2^64.
  const std::uint64_t first_high_top = (multiplier >> low_bits) / 3;
  const std::uint64_t hash_top = 0x5A5A5 & ((std::uint64_t{1} << shared.top_bits) - 1);
  // Boxes one after another, each with other top bits of the two words whose
  // exclusive or is still hash_top, until there are enough keys.
  for (std::uint64_t box_index = 0; keys.size() < count && box_index < 64; ++box_index) {
    const std::uint64_t high_top = first_high_top + box_index;
    const std::uint64_t low_top = high_top ^ hash_top;
    const UInt128 high_low = static_cast<UInt128>(high_top) << low_bits;
    const UInt128 high_high = static_cast<UInt128>(high_top + 1) << low_bits;
    // x * multiplier >= high_low * 2^64, and < high_high * 2^64.
    const UInt128 x_low = ((high_low << 64) + multiplier - 1) / multiplier;
    const UInt128 x_high = ((high_high << 64) + multiplier - 1) / multiplier;
    const Box box{static_cast<Int128>(x_low), static_cast<Int128>(x_high),
                  static_cast<Int128>(static_cast<UInt128>(low_top) << low_bits),
                  static_cast<Int128>(static_cast<UInt128>(low_top + 1) << low_bits)};
    ForEachLatticePoint(u, v, box, [&](std::uint64_t x) {
      const auto key = static_cast<std::int64_t>(x);
      const std::uint64_t hash = MultiplyFoldHash(multiplier, key);
      if ((hash >> shared.tag_shift & tag_mask) == (kTag & tag_mask) &&
          hash >> low_bits == hash_top && !ReservedKey(x)) {
        keys.push_back(key);
      }
      return keys.size() < count;
    });
  }
  return keys;
}

std::uint64_t XorShiftMultiplyHash(std::uint64_t value) {
  return XorShift23(XorShift23(value) * kXmxMultiplier);
}

std::uint64_t InverseXorShiftMultiplyHash(std::uint64_t hash) {
  static const std::uint64_t inverse = InverseModTwo64(kXmxMultiplier);
  return InverseXorShift23(InverseXorShift23(hash) * inverse);
}

std::vector<std::int64_t> CraftXorShiftMultiplyKeys(std::size_t count, int top_bits) {
  std::vector<std::int64_t> keys;
  keys.reserve(count);
  const std::uint64_t top = (std::uint64_t{0x5A5A5} & ((std::uint64_t{1} << top_bits) - 1))
                            << (64 - top_bits);
  for (std::uint64_t i = 0; keys.size() < count; ++i) {
    // The middle bits count; the top bits (position) and low byte (tag) stay.
    const std::uint64_t hash = top | (i << 8) | 0x5A;
    const std::uint64_t key = InverseXorShiftMultiplyHash(hash);
    if (!ReservedKey(key)) keys.push_back(static_cast<std::int64_t>(key));
  }
  return keys;
}

}  // namespace korvid::field
