// FUZZ_CHECK: a property check that stays on in every build type. A broken
// property prints the condition and the detail to standard error and aborts,
// which the fuzzing engine records as a crash with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvid_fuzz {

[[noreturn]] inline void PropertyBroken(const char* condition, const char* file, int line,
                                        const std::string& detail) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n  %s\n", file, line, condition, detail.c_str());
  std::abort();
}

}  // namespace korvid_fuzz

#define FUZZ_CHECK(condition, detail)                                                      \
  do {                                                                                     \
    if (!(condition)) korvid_fuzz::PropertyBroken(#condition, __FILE__, __LINE__, detail); \
  } while (false)
