#include "map/hash_multiplier.h"

#include <sys/random.h>
#include <valgrind/valgrind.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>

namespace korvid::map_internal {
namespace {

// The system's random source, read with getrandom(2) so that no file is
// opened. Should it fail, the clock and an address still make the seed
// differ from process to process and from run to run.
std::uint64_t SeedFromSystem() noexcept {
  std::uint64_t seed = 0;
  std::size_t got = 0;
  while (got < sizeof seed) {
    const ssize_t n = getrandom(reinterpret_cast<char*>(&seed) + got, sizeof seed - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
      return static_cast<std::uint64_t>(now) ^ reinterpret_cast<std::uintptr_t>(&seed);
    }
  }
  return seed;
}

bool UnderValgrind() noexcept {
  static const bool under = RUNNING_ON_VALGRIND != 0;
  return under;
}

// The generator's output mix: a multiply-fold (as the hash's) by a constant
// of its own, then a xor-shift, so that consecutive states give unrelated
// multipliers.
std::uint64_t MixState(std::uint64_t state) {
  constexpr std::uint64_t kMixer = 0xD6E8FEB86659FD93ull;
  __extension__ typedef unsigned __int128 Wide;
  const Wide product = static_cast<Wide>(state) * kMixer;
  const auto folded =
      static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  return folded ^ (folded >> 29);
}

// Whether the top bits of key * multiplier spread keys 0, 1, 2, ... evenly:
// the multiplier, read as a fraction of 2^64, must not lie close to a
// fraction p/q with a small q, or keys that differ by q get nearly the same
// top bits and a run of sequential keys fills only about q segments. The
// continued fraction of multiplier / 2^64 tells: a large partial quotient
// follows a close approximation. The golden-ratio multiplier's are all 1; a
// random one has one above 64 before its denominators reach 2^24 about
// three times in ten.
bool SpreadsSequentialKeys(std::uint64_t multiplier) {
  constexpr std::uint64_t kMaxPartialQuotient = 64;
  constexpr std::uint64_t kDenominatorLimit = std::uint64_t{1} << 24;
  __extension__ typedef unsigned __int128 Wide;
  // Euclid's algorithm on 2^64 and the multiplier: the first quotient is
  // 2^64 / multiplier, and after it both terms fit 64 bits.
  const Wide first = (Wide{1} << 64) / multiplier;
  if (first > kMaxPartialQuotient) return false;
  std::uint64_t previous = multiplier;
  std::uint64_t remainder = static_cast<std::uint64_t>((Wide{1} << 64) % multiplier);
  std::uint64_t denominator = static_cast<std::uint64_t>(first);
  std::uint64_t denominator_before = 1;
  while (remainder != 0 && denominator < kDenominatorLimit) {
    const std::uint64_t quotient = previous / remainder;
    if (quotient > kMaxPartialQuotient) return false;
    const std::uint64_t next = previous % remainder;
    previous = remainder;
    remainder = next;
    const std::uint64_t next_denominator = quotient * denominator + denominator_before;
    denominator_before = denominator;
    denominator = next_denominator;
  }
  return true;
}

}  // namespace

bool IsGoodHashMultiplier(std::uint64_t multiplier) {
  if ((multiplier & 1) == 0) return false;
  const int set = std::popcount(multiplier);
  if (set < 24 || set > 40) return false;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const int quarter_set = std::popcount((multiplier >> (16 * quarter)) & 0xFFFFu);
    if (quarter_set < 4 || quarter_set > 12) return false;
  }
  for (int places = 1; places <= 32; ++places) {
    if (std::popcount(multiplier ^ std::rotr(multiplier, places)) < 16) return false;
  }
  return SpreadsSequentialKeys(multiplier);
}

std::uint64_t DrawHashMultiplier() noexcept {
  if (UnderValgrind()) return kPublicHashMultiplier;
  // A Weyl sequence (adding an odd constant) through the mix: every state is
  // distinct for 2^64 draws.
  constexpr std::uint64_t kWeylStep = 0x9FB21C651E98DF25ull;
  thread_local std::uint64_t state = SeedFromSystem();
  for (;;) {
    state += kWeylStep;
    const std::uint64_t multiplier = MixState(state) | 1;
    if (IsGoodHashMultiplier(multiplier)) return multiplier;
  }
}

}  // namespace korvid::map_internal
