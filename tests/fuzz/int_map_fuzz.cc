// Fuzz target: IntMap driven by a stream of operations and checked against
// a reference map after each one: set, get, erase, clear-all, whole and
// abandoned walks, a walk that erases entries as it meets them, a fresh map
// with a size hint, and moves. The first byte picks the
// key hash: the map's own, one that sends every key to the same place, or
// one that keeps only a few bits, so that probing and splitting meet
// collisions. Storage must not grow while a hinted map holds no more than
// its hint, nor while a cleared map is refilled with the keys it held.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "map/int_map.h"
#include "map/int_table.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

struct ConstantHash {
  std::uint64_t operator()(std::int64_t) const { return 0; }
};

// Keeps a few bits in each of the hash's fields: four at the top, which
// choose the segment and the home group in it, three for the tag (bits
// 4..11) and three in bits 12 and up, so that probing, tag matches and
// splitting all collide, and splits soon cannot separate the keys.
struct FewBitsHash {
  std::uint64_t operator()(std::int64_t key) const {
    const auto bits = static_cast<std::uint64_t>(key);
    return (bits << 60) | (((bits >> 4) & 0x7) << 4) | (((bits >> 7) & 0x7) << 12);
  }
};

enum Op : int {
  kSet,
  kSetWide,
  kGet,
  kErase,
  kEraseWide,
  kClear,
  kWalk,
  kAbandonWalk,
  kEraseWhileWalking,
  kHint,
  kMove,
  kCheckAll,
  kLast
};

using Reference = std::unordered_map<std::int64_t, std::int64_t>;

// The storage promise in force: while `holds` is true, the map's storage
// must stay at `bytes`.
struct NoGrowth {
  bool holds = false;
  std::size_t bytes = 0;
  std::int64_t up_to_size = 0;            // hint: any keys, up to this many
  std::unordered_set<std::int64_t> keys;  // clear: only these keys come back
  bool keys_only = false;
};

std::string At(std::size_t step) { return "step " + std::to_string(step); }

template <class Table>
void CheckWalk(const Table& map, const Reference& reference, std::size_t stop_after,
               const std::string& where) {
  std::unordered_set<std::int64_t> seen;
  std::size_t visited = 0;
  for (const auto entry : map) {
    FUZZ_CHECK(seen.insert(entry.key).second, where + " key met twice");
    const auto found = reference.find(entry.key);
    FUZZ_CHECK(found != reference.end() && found->second == entry.value, where + " stray entry");
    if (++visited == stop_after) return;
  }
  FUZZ_CHECK(visited == reference.size(), where + " walk missed entries");
}

template <class Table>
void CheckAll(const Table& map, const Reference& reference, const std::string& where) {
  FUZZ_CHECK(map.Size() == static_cast<std::int64_t>(reference.size()), where);
  for (const auto& [key, value] : reference) FUZZ_CHECK(map.Get(key) == value, where);
}

template <class Table>
void CheckStorage(const Table& map, const Reference& reference, NoGrowth& promise, std::int64_t key,
                  const std::string& where) {
  if (!promise.holds) return;
  const bool within = promise.keys_only
                          ? promise.keys.count(key) != 0
                          : static_cast<std::int64_t>(reference.size()) <= promise.up_to_size;
  if (!within) {
    promise.holds = false;  // past the promise the map may grow
    return;
  }
  FUZZ_CHECK(map.AllocatedBytes() == promise.bytes, where + " storage grew");
}

template <class Table>
void Drive(FuzzedDataProvider& input, std::size_t max_steps) {
  Table map;
  Reference reference;
  NoGrowth promise;
  for (std::size_t step = 0; step < max_steps && input.remaining_bytes() > 0; ++step) {
    const std::string where = At(step);
    switch (input.ConsumeIntegralInRange<int>(0, kLast - 1)) {
      case kSet:
      case kSetWide: {
        const bool wide = step % 2 == 0 && input.ConsumeBool();
        const std::int64_t key = wide ? input.ConsumeIntegral<std::int64_t>()
                                      : input.ConsumeIntegralInRange<std::int64_t>(-40, 200);
        const std::int64_t value = input.ConsumeIntegral<std::int64_t>();
        map.Set(key, value);
        reference[key] = value;
        FUZZ_CHECK(map.Get(key) == value, where);
        FUZZ_CHECK(map.Size() == static_cast<std::int64_t>(reference.size()), where);
        CheckStorage(map, reference, promise, key, where);
        break;
      }
      case kGet: {
        const std::int64_t key = input.ConsumeIntegralInRange<std::int64_t>(-40, 200);
        const auto found = reference.find(key);
        FUZZ_CHECK(map.Get(key) == (found == reference.end() ? 0 : found->second), where);
        FUZZ_CHECK(map.Size() == static_cast<std::int64_t>(reference.size()), where);
        break;
      }
      case kErase:
      case kEraseWide: {
        // Beside the narrow keys: a key the map holds, or any key at all.
        std::int64_t key = input.ConsumeIntegralInRange<std::int64_t>(-40, 200);
        if (input.ConsumeBool() && !reference.empty()) {
          key = input.ConsumeBool() ? reference.begin()->first
                                    : input.ConsumeIntegral<std::int64_t>();
        }
        FUZZ_CHECK(map.Erase(key) == (reference.erase(key) == 1), where);
        FUZZ_CHECK(map.Get(key) == 0, where);
        FUZZ_CHECK(map.Size() == static_cast<std::int64_t>(reference.size()), where);
        break;
      }
      case kEraseWhileWalking: {
        // Erasing the entry just met: every other entry is still met once.
        const std::uint64_t pattern = input.ConsumeIntegral<std::uint64_t>();
        std::unordered_set<std::int64_t> seen;
        std::size_t visited = 0;
        const std::size_t before = reference.size();
        for (const auto entry : map) {
          FUZZ_CHECK(seen.insert(entry.key).second, where + " key met twice");
          const auto found = reference.find(entry.key);
          FUZZ_CHECK(found != reference.end() && found->second == entry.value,
                     where + " stray entry");
          if ((pattern >> (visited++ % 64)) & 1) {
            FUZZ_CHECK(map.Erase(entry.key), where);
            reference.erase(found);
          }
        }
        FUZZ_CHECK(visited == before, where + " walk missed entries");
        CheckAll(map, reference, where);
        break;
      }
      case kClear: {
        const std::size_t bytes = map.AllocatedBytes();
        const std::size_t capacity = map.Capacity();
        NoGrowth refill;
        refill.holds = true;
        refill.keys_only = true;
        for (const auto& entry : reference) refill.keys.insert(entry.first);
        map.Clear();
        reference.clear();
        FUZZ_CHECK(map.Size() == 0 && map.begin() == map.end(), where);
        FUZZ_CHECK(map.AllocatedBytes() == bytes && map.Capacity() == capacity,
                   where + " clear gave storage back");
        refill.bytes = bytes;
        promise = std::move(refill);
        break;
      }
      case kWalk:
        CheckWalk(map, reference, 0, where);
        break;
      case kAbandonWalk:
        CheckWalk(map, reference, input.ConsumeIntegralInRange<std::size_t>(1, 8), where);
        break;
      case kHint: {
        const std::int64_t hint = input.ConsumeIntegralInRange<std::int64_t>(-8, 3000);
        map = Table(hint);
        reference.clear();
        FUZZ_CHECK(map.Size() == 0, where);
        FUZZ_CHECK(hint <= 0 || map.Capacity() >= static_cast<std::size_t>(hint), where);
        promise = NoGrowth{};
        promise.holds = true;
        promise.bytes = map.AllocatedBytes();
        promise.up_to_size = hint;
        break;
      }
      case kMove: {
        Table moved(std::move(map));
        FUZZ_CHECK(map.Size() == 0 && map.begin() == map.end(), where + " moved-from map");
        map.Set(1, 1);  // a moved-from map is empty and usable; its storage is then replaced
        map = std::move(moved);
        CheckAll(map, reference, where);
        break;
      }
      case kCheckAll:
        CheckAll(map, reference, where);
        break;
      default:
        break;
    }
  }
  CheckAll(map, reference, "end");
  CheckWalk(map, reference, 0, "end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      Drive<korvid::IntMap>(input, 20000);
      break;
    case 1:
      // Every key probes the same groups: keep the stream short.
      Drive<korvid::map_internal::IntTable<ConstantHash>>(input, 1500);
      break;
    default:
      Drive<korvid::map_internal::IntTable<FewBitsHash>>(input, 20000);
      break;
  }
  return 0;
}
