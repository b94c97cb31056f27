// Helpers shared by the map's tests: hashes that force collisions, and a
// check that a map holds exactly an expected set of entries.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "map/int_table.h"

namespace korvid::map_internal {

// Every key gets the same hash: one home group, one tag, no possible split.
struct ConstantHash {
  std::uint64_t operator()(std::int64_t) const { return 0x5555'5555'5555'5555ull; }
};

// Only four distinct hashes, differing in the top bits, the group bits and
// the tag: splits work at first and then can no longer separate the keys.
struct FourValuedHash {
  std::uint64_t operator()(std::int64_t key) const {
    return 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>((key & 3) + 1);
  }
};

// Checks size, every expected key by Get, and that a walk meets exactly the
// expected entries once each.
template <class Hasher>
void ExpectHoldsExactly(const IntTable<Hasher>& map,
                        const std::map<std::int64_t, std::int64_t>& expected) {
  ASSERT_EQ(map.Size(), static_cast<std::int64_t>(expected.size()));
  for (const auto& [key, value] : expected) ASSERT_EQ(map.Get(key), value) << "key " << key;
  std::map<std::int64_t, std::int64_t> walked;
  for (const auto entry : map) {
    ASSERT_TRUE(walked.emplace(entry.key, entry.value).second) << "key met twice: " << entry.key;
  }
  ASSERT_EQ(walked, expected);
}

}  // namespace korvid::map_internal
