// Random operations (set, erase, get, clear-all) against std::unordered_map
// as the reference, with key distributions that stress different parts of
// the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

#include "map/int_map.h"
#include "map_test_support.h"

namespace korvid::map_internal {
namespace {

// Applies each operation to both maps and compares answers as it goes. Keys are multiples of
// key_scale, from 0 to (key_range - 1) * key_scale; key_range must be positive and that product
// must fit in 64 bits.
template <class Hasher>
void RunDifferential(std::uint64_t seed, int operations, std::int64_t key_range,
                     std::int64_t key_scale) {
  std::mt19937_64 random(seed);
  IntTable<Hasher> map;
  std::unordered_map<std::int64_t, std::int64_t> reference;
  for (int op = 0; op < operations; ++op) {
    const auto draw = random();
    const std::int64_t key =
        static_cast<std::int64_t>(draw % static_cast<std::uint64_t>(key_range)) * key_scale;
    // Of 100 values, 45 set, 15 erase, 39 get and one may clear.
    const auto action = (draw >> 40) % 100;
    if (action < 45) {
      const auto value = static_cast<std::int64_t>(random());
      map.Set(key, value);
      reference[key] = value;
    } else if (action < 60) {
      ASSERT_EQ(map.Erase(key), reference.erase(key) == 1) << "op " << op;
    } else if (action < 99) {
      const auto found = reference.find(key);
      ASSERT_EQ(map.Get(key), found == reference.end() ? 0 : found->second) << "op " << op;
    } else if ((draw >> 20) % 8 == 0) {
      // Reached about once in 800 operations (1/100 times 1/8), which leaves the map time to fill
      // between clears.
      map.Clear();
      reference.clear();
    }
    // Checked after every operation, so a key stored twice or lost shows up at the step that
    // caused it.
    ASSERT_EQ(map.Size(), static_cast<std::int64_t>(reference.size()));
  }
  ExpectHoldsExactly(map, std::map<std::int64_t, std::int64_t>(reference.begin(), reference.end()));
}

TEST(DifferentialTest, DenseKeys) { RunDifferential<MixHash>(1, 400000, 50000, 1); }
TEST(DifferentialTest, SparseKeys) { RunDifferential<MixHash>(2, 400000, 1 << 30, -977); }
// The largest key is (2^62 - 1) * 2 = 2^63 - 2, which still fits; a scale of 3 would overflow.
TEST(DifferentialTest, WideKeys) { RunDifferential<MixHash>(3, 200000, std::int64_t{1} << 62, 2); }
TEST(DifferentialTest, ConstantHash) { RunDifferential<ConstantHash>(4, 20000, 600, 1); }
TEST(DifferentialTest, FourValuedHash) { RunDifferential<FourValuedHash>(5, 60000, 5000, 3); }

}  // namespace
}  // namespace korvid::map_internal
