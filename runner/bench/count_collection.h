// Instruction and cache-miss counting of measured spans when the process runs
// under valgrind's callgrind (started with --collect-atstart=no): collection
// is on while a benchmark's clock runs, from just after the clock reading that
// starts it to just before the one that stops it, so the runner's clock reads
// are left out; the counts are zeroed where the measured time is, and dumped
// once per run under the run's name.
//
// Outside valgrind each request is a handful of instructions (its arguments
// stored on the stack and a rotate sequence that changes nothing): no call
// and no system call.
//
// Callgrind only toggles collection (there is no "set"), so Start and Stop
// must alternate; the clock's own running flag guarantees that.
#pragma once

#include <valgrind/callgrind.h>

#include <string>

namespace runner {

inline void StartCountCollection() { CALLGRIND_TOGGLE_COLLECT; }
inline void StopCountCollection() { CALLGRIND_TOGGLE_COLLECT; }
inline void ZeroCounts() { CALLGRIND_ZERO_STATS; }
// Writes the counts gathered since the last zero, labelled with run_name.
inline void DumpCounts(const std::string& run_name) { CALLGRIND_DUMP_STATS_AT(run_name.c_str()); }

}  // namespace runner
