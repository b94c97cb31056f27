// The random numbers that choose where each walk starts: a per-thread
// generator, seeded once per thread from std::random_device, so that drawing
// a start costs a few arithmetic operations and no lock.
#pragma once

#include <cstdint>

namespace korvid::map_internal {

std::uint64_t NextWalkRandom();

}  // namespace korvid::map_internal
