// Keys crafted against a fixed hash: every key shares the hash bits that
// choose where a map looks first and the bits it keeps as a tag, so a map
// that hashes with that function piles them all into one probe run.
//
// Two families of hash are covered:
//   - multiply-fold: h(k) = lo ^ hi of the 128-bit product k * multiplier
//     (IntMap's hash; the multiplier is a parameter, so a map whose
//     multiplier is pinned for a run can be targeted as well);
//   - xorshift-multiply-xorshift: h(k) = xs(xs(k) * 0xff51afd7ed558ccd), with
//     xs(z) = z ^ (z >> 23) (the mix Boost's open-addressing maps put after
//     an integer's identity hash). It is a bijection, so the keys are its
//     inverse applied to chosen hashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvid::field {

// The hash bits the crafted keys share.
struct SharedHashBits {
  int top_bits = 20;  // the top bits (segment, home group)
  int tag_shift = 4;  // and tag_bits bits from here up (the tag)
  int tag_bits = 8;
};

std::uint64_t MultiplyFoldHash(std::uint64_t multiplier, std::int64_t key);

// `count` distinct keys whose MultiplyFoldHash agrees in `shared`, found as
// the points of the lattice {(x, x * multiplier mod 2^64)} inside a box in
// which the product's high and low words both have fixed top bits. Fewer
// keys come back only when the box holds fewer (about 2^(128 - 2 * top_bits
// - 64 - tag_bits) of them). REQUIRES: multiplier is odd and above 2^32.
std::vector<std::int64_t> CraftMultiplyFoldKeys(std::uint64_t multiplier, std::size_t count,
                                                SharedHashBits shared = {});

std::uint64_t XorShiftMultiplyHash(std::uint64_t value);
std::uint64_t InverseXorShiftMultiplyHash(std::uint64_t hash);

// `count` distinct keys whose XorShiftMultiplyHash has the same top
// `top_bits` bits and the same low byte. REQUIRES: count <= 2^(56 - top_bits).
std::vector<std::int64_t> CraftXorShiftMultiplyKeys(std::size_t count, int top_bits = 20);

}  // namespace korvid::field
