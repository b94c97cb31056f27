// A group of 16 tag bytes compared as two 64-bit words, for processors
// without SSE2. Gives the same masks as the SSE2 group.
#pragma once

#include <cstdint>
#include <cstring>

#include "map/bit_mask.h"
#include "map/control_bytes.h"

namespace korvid::map_internal {

class GroupPortable {
 public:
  static constexpr std::uint32_t kWidth = 16;

  explicit GroupPortable(const std::uint8_t* tags) {
    std::memcpy(&low_, tags, sizeof low_);
    std::memcpy(&high_, tags + sizeof low_, sizeof high_);
  }

  // The overflow lane holds a count, which may equal the tag: masked off,
  // as the SSE2 compare with kNeverTag leaves it.
  BitMask Match(const TagVector& wanted) const {
    return BitMask(MatchByte(wanted.bytes[0]).Bits() & ~kNoOverflowBit);
  }
  BitMask MatchEmpty() const { return MatchByte(kEmptyTag); }
  BitMask MatchFull() const { return BitMask(MatchEmpty().Bits() ^ 0xFFFFu); }

 private:
  BitMask MatchByte(std::uint8_t tag) const {
    return BitMask(Pack(ZeroBytes(low_ ^ (kLsbs * std::uint64_t{tag}))) |
                   (Pack(ZeroBytes(high_ ^ (kLsbs * std::uint64_t{tag}))) << 8));
  }

  static constexpr std::uint64_t kLsbs = 0x0101010101010101ull;
  static constexpr std::uint64_t kMsbs = 0x8080808080808080ull;

  // High bit of every byte of x that is zero, exactly: the lower seven bits
  // are added without carrying into the next byte, so no borrow can mark a
  // byte above a zero byte.
  static std::uint64_t ZeroBytes(std::uint64_t x) {
    const std::uint64_t low_seven = (x & ~kMsbs) + ~kMsbs;
    return ~(low_seven | x | ~kMsbs);
  }
  // Gathers the high bit of each byte (bits 7, 15, ..., 63) into bits 0..7.
  static std::uint32_t Pack(std::uint64_t msbs) {
    return static_cast<std::uint32_t>(((msbs >> 7) * 0x0102040810204080ull) >> 56);
  }

  std::uint64_t low_;
  std::uint64_t high_;
};

}  // namespace korvid::map_internal
