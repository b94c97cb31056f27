// A set of slot positions within one group, as a bit per slot (bit i = slot i).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace korvid::map_internal {

class BitMask {
 public:
  explicit constexpr BitMask(std::uint32_t bits) : bits_(bits) {}

  constexpr bool Any() const { return bits_ != 0; }
  // REQUIRES: Any().
  constexpr std::uint32_t Lowest() const {
    return static_cast<std::uint32_t>(std::countr_zero(bits_));
  }
  constexpr std::uint32_t Bits() const { return bits_; }
  // Lowest() as a 64-bit index, which addresses a slot with no extension.
  constexpr std::size_t LowestIndex() const {
    return static_cast<std::uint32_t>(std::countr_zero(bits_));
  }

  // Range-for over the set positions, lowest first.
  class Cursor {
   public:
    explicit constexpr Cursor(std::uint32_t bits) : bits_(bits) {}
    constexpr std::uint32_t operator*() const {
      return static_cast<std::uint32_t>(std::countr_zero(bits_));
    }
    constexpr Cursor& operator++() {
      bits_ &= bits_ - 1;
      return *this;
    }
    constexpr bool operator!=(const Cursor& other) const { return bits_ != other.bits_; }

   private:
    std::uint32_t bits_;
  };
  constexpr Cursor begin() const { return Cursor(bits_); }
  constexpr Cursor end() const { return Cursor(0); }

 private:
  std::uint32_t bits_;
};

}  // namespace korvid::map_internal
