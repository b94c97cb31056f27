// Instruction and cache-miss counting of measured spans when the process runs
// under valgrind's callgrind (started with --collect-atstart=no): collection
// is on while a benchmark's clock runs, from just after the clock reading that
// starts it to just before the one that stops it, so the runner's clock reads
// are left out; the counts are zeroed where the measured time is, and dumped
// once per run under the run's name.
//
// Outside valgrind each request would cost a handful of instructions inside
// the measured time (its arguments stored on the stack and a rotate sequence
// that changes nothing); behind the flag read once at start-up, each costs
// one load and one well-predicted branch.
//
// Callgrind only toggles collection (there is no "set"), so Start and Stop
// must alternate; the clock's own running flag guarantees that.
#pragma once

#include <valgrind/callgrind.h>

#include <string>

namespace runner {

// Set before main: whether the process runs under any valgrind tool.
inline const bool kUnderValgrind = [] { return RUNNING_ON_VALGRIND != 0; }();

inline void StartCountCollection() {
  if (kUnderValgrind) CALLGRIND_TOGGLE_COLLECT;
}
inline void StopCountCollection() {
  if (kUnderValgrind) CALLGRIND_TOGGLE_COLLECT;
}
inline void ZeroCounts() {
  if (kUnderValgrind) CALLGRIND_ZERO_STATS;
}
// Writes the counts gathered since the last zero, labelled with run_name.
inline void DumpCounts(const std::string& run_name) {
  if (kUnderValgrind) CALLGRIND_DUMP_STATS_AT(run_name.c_str());
}

}  // namespace runner
