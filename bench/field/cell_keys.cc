/*
 * Sizes a cell's lookups, then cuts its key lists out of one key set by index: present keys first,
 * misses from a range beyond them. A single seeded shuffle of the present keys yields both the
 * hits and the erase order.
 */
#include "bench/field/cell_keys.h"

#include <algorithm>
#include <random>

namespace korvid::field {
namespace {

constexpr std::int64_t kMinLookups = std::int64_t{1} << 14;
// Churn inserts key(entries .. 11 * entries - 1); misses start past them.
constexpr std::int64_t kMissStart = 12;

std::int64_t LookupCount(std::int64_t entries, std::int64_t max_lookups) {
  // The cap is applied last, so it beats the floor: 1000 entries with a cap of 4096 give 4096.
  return std::min(std::max(entries, kMinLookups), max_lookups);
}

}  // namespace

std::int64_t CraftedKeysNeeded(std::int64_t entries, std::int64_t max_lookups) {
  return entries + LookupCount(entries, max_lookups);
}

std::vector<std::int64_t> RandomSample(std::vector<std::int64_t> keys, std::size_t count,
                                       std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::shuffle(keys.begin(), keys.end(), random);
  // Without the min, a count above the size would pad the sample with zero keys.
  keys.resize(std::min(keys.size(), count));
  return keys;
}

CellKeys MakeCellKeys(const KeySet& set, std::int64_t entries, std::int64_t max_lookups,
                      bool churn) {
  CellKeys keys;
  // Only the address is kept, so the set must outlive the cell.
  keys.set = &set;
  keys.entries = entries;
  keys.lookups = LookupCount(entries, max_lookups);
  keys.churn = churn && !IsCrafted(set.pattern());
  keys.present = set.Keys(0, entries);
  std::mt19937_64 random(static_cast<std::uint64_t>(entries) * 0x9E3779B97F4A7C15ull + 1);
  std::vector<std::int64_t> shuffled = keys.present;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  keys.hits.assign(shuffled.begin(),
                   shuffled.begin() + std::min<std::int64_t>(entries, keys.lookups));
  // Rounds the survivors down: 16384 entries erase 14746 and leave 1638; under 10, none survive.
  keys.erase_order.assign(shuffled.begin(), shuffled.begin() + entries - entries / 10);
  const std::int64_t miss_start = IsCrafted(set.pattern()) ? entries : kMissStart * entries;
  // A set that ends before miss_start gives zero misses, and RunCell then skips the miss
  // workloads.
  const std::int64_t miss_count =
      std::min(keys.lookups, std::max<std::int64_t>(0, set.Available() - miss_start));
  keys.misses = set.Keys(miss_start, miss_count);
  return keys;
}

}  // namespace korvid::field
