// One adapter per compared map, all with the same static interface, so each
// workload is written once:
//   Map Make(hint)        hint <= 0 means no hint
//   Set(map, key, value)  insert or overwrite
//   Get(map, key)         the value, 0 when absent
//   ClearAll(map)         the map's clear-all, the one that keeps storage where it has one
#pragma once

#include <absl/container/flat_hash_map.h>

#include <boost/unordered/unordered_flat_map.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <sparsehash/dense_hash_map>
#include <unordered_map>

#include "map/int_map.h"

namespace korvid::bench {

struct IntMapAdapter {
  using Map = IntMap;
  static constexpr const char* kName = "IntMap";
  static Map Make(std::int64_t hint) { return hint > 0 ? Map(hint) : Map(); }
  static void Set(Map& map, std::int64_t key, std::int64_t value) { map.Set(key, value); }
  static std::int64_t Get(const Map& map, std::int64_t key) { return map.Get(key); }
  static void ClearAll(Map& map) { map.Clear(); }
};

// The standard-library-like maps share everything but the type and name.
template <class MapType>
struct FindBasedAdapter {
  using Map = MapType;
  static Map Make(std::int64_t hint) {
    Map map;
    if (hint > 0) map.reserve(static_cast<std::size_t>(hint));
    return map;
  }
  static void Set(Map& map, std::int64_t key, std::int64_t value) { map[key] = value; }
  static std::int64_t Get(const Map& map, std::int64_t key) {
    const auto found = map.find(key);
    return found == map.end() ? 0 : found->second;
  }
  static void ClearAll(Map& map) { map.clear(); }
};

struct AbslAdapter : FindBasedAdapter<absl::flat_hash_map<std::int64_t, std::int64_t>> {
  static constexpr const char* kName = "absl::flat_hash_map";
};

struct BoostAdapter : FindBasedAdapter<boost::unordered_flat_map<std::int64_t, std::int64_t>> {
  static constexpr const char* kName = "boost::unordered_flat_map";
};

struct StdAdapter : FindBasedAdapter<std::unordered_map<std::int64_t, std::int64_t>> {
  static constexpr const char* kName = "std::unordered_map";
};

// An allocator in the older style that dense_hash_map expects (with rebind
// and the member types), allocating through operator new. Its default one
// calls malloc directly, where the allocation counters would not see it.
template <class T>
struct OperatorNewAllocator {
  using value_type = T;
  using pointer = T*;
  using const_pointer = const T*;
  using reference = T&;
  using const_reference = const T&;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  template <class U>
  struct rebind {
    using other = OperatorNewAllocator<U>;
  };
  OperatorNewAllocator() = default;
  template <class U>
  explicit OperatorNewAllocator(const OperatorNewAllocator<U>&) {}
  T* allocate(size_type n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* p, size_type) { ::operator delete(p); }
  size_type max_size() const { return static_cast<size_type>(-1) / sizeof(T); }
  template <class U>
  bool operator==(const OperatorNewAllocator<U>&) const {
    return true;
  }
};

using DenseMap =
    google::dense_hash_map<std::int64_t, std::int64_t, std::hash<std::int64_t>,
                           std::equal_to<std::int64_t>,
                           OperatorNewAllocator<std::pair<const std::int64_t, std::int64_t>>>;

struct DenseAdapter : FindBasedAdapter<DenseMap> {
  static constexpr const char* kName = "google::dense_hash_map";
  static Map Make(std::int64_t hint) {
    Map map(hint > 0 ? static_cast<std::size_t>(hint) : 0);
    // The one key this map cannot hold; the workloads never use it.
    map.set_empty_key(std::numeric_limits<std::int64_t>::min());
    return map;
  }
  // Its plain clear() gives the table back; this one keeps it.
  static void ClearAll(Map& map) { map.clear_no_resize(); }
};

}  // namespace korvid::bench
