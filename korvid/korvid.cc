/*
 * Builds maps by ascending insertion, with or without a size hint, and empties or reads maps the
 * caller owns. The builders share one fill loop, so they differ only in the hint and the entry
 * count.
 */
#include "korvid/korvid.h"

namespace korvid {
namespace {

void FillAscending(IntMap& m, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) m.Set(i, i);
}

}  // namespace

IntMap FilledMap() {
  IntMap m;
  FillAscending(m, N);
  return m;
}

void DeleteAll(IntMap& m) { m.Clear(); }

void DeleteLoop(IntMap& m) { m.Clear(); }

IntMap InsertNoPresize(std::int64_t n) {
  IntMap m;
  FillAscending(m, n);
  return m;
}

IntMap InsertPresize(std::int64_t n) {
  IntMap m(n);
  FillAscending(m, n);
  return m;
}

std::int64_t LookupSum(const IntMap& m, std::span<const std::int64_t> keys) {
  // Unsigned accumulation: wrap-around on overflow is defined behaviour.
  std::uint64_t sum = 0;
  for (std::int64_t key : keys) sum += static_cast<std::uint64_t>(m.Get(key));
  return static_cast<std::int64_t>(sum);
}

std::int64_t FirstKey(const IntMap& m) {
  // Returns on the first entry; a stored key of -1 looks the same as an empty map.
  for (const auto& entry : m) return entry.key;
  return -1;
}

}  // namespace korvid
