// KORVID_MAP_CHECK(condition): a precondition of the map's internals,
// checked in debug and sanitizer builds, where a broken one stops the
// process with a message instead of looping or reading past an array.
// Release builds compile the check away.
#pragma once

#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVID_MAP_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVID_MAP_CHECKS 1
#endif
#endif

namespace korvid::map_internal {

[[noreturn]] inline void MapCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "IntMap: internal check failed: %s (%s:%d)\n", condition, file, line);
  std::abort();
}

}  // namespace korvid::map_internal

#ifdef KORVID_MAP_CHECKS
#define KORVID_MAP_CHECK(condition)                                                           \
  do {                                                                                        \
    if (!(condition)) ::korvid::map_internal::MapCheckFailed(#condition, __FILE__, __LINE__); \
  } while (false)
#else
#define KORVID_MAP_CHECK(condition) \
  do {                              \
  } while (false)
#endif
