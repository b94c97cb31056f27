#include "map/walk_random.h"

#include <random>

#include "map/mix_hash.h"

namespace korvid::map_internal {
namespace {

std::uint64_t SeedFromDevice() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ device();
}

}  // namespace

std::uint64_t NextWalkRandom() {
  // A Weyl sequence (adding an odd constant) passed through the multiply-fold
  // mixer: every state is distinct for 2^64 draws and the outputs look random.
  constexpr std::uint64_t kWeylStep = 0xA0761D6478BD642Full;
  thread_local std::uint64_t state = SeedFromDevice();
  state += kWeylStep;
  return MixBits(state ^ 0xE7037ED1A0B428DBull, kPublicHashMultiplier);
}

}  // namespace korvid::map_internal
