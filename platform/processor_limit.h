// The processor limit: how many processors the program's tasks may run on at
// the same time. Read once at start from the process's CPU affinity; setting
// it restricts the threads that start afterwards (ApplyToCurrentThread) to
// the first n processors of the start-up set.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Number of processors this process could run on when it started (at least 1).
int ProcessorLimitAtStart();

// The current setting; ProcessorLimitAtStart() until SetProcessorLimit is called.
std::int64_t ProcessorLimit();

// Records the limit as given (values below 1 are ignored) for threads
// started afterwards; a limit above the processors there are means all.
void SetProcessorLimit(std::int64_t limit);

// The processors a limit allows: the first `limit` processors of the
// start-up set, ascending (all of them for a limit at or above their count).
std::vector<int> ProcessorsWithinLimit(std::int64_t limit);

// Pins the calling thread to the first ProcessorLimit() processors of the
// start-up set. A limit at or above the start-up count leaves all of them.
void ApplyProcessorLimitToCurrentThread();

}  // namespace platform
