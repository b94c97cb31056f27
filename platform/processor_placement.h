// Where the calling thread runs: the processor it is on now, the processors
// it may run on, and pinning it to one of them. Measurements pin themselves
// so that every sample of one run is taken on the same processor.
#pragma once

#include <span>
#include <vector>

namespace platform {

// The processor the calling thread is running on at this moment, or -1 when
// the system cannot tell. It may change right after the call unless the
// thread is pinned.
int CurrentProcessor();

// The processors the calling thread may run on, ascending: the process's
// affinity set unless the thread has been restricted since it started.
// Empty when the set cannot be read.
std::vector<int> AllowedProcessors();

// Restricts the calling thread to the one processor given; threads it starts
// afterwards inherit the restriction. False when the system refuses (a
// processor outside the process's set, or a number out of range), leaving
// the thread's set as it was.
bool PinCurrentThreadTo(int processor);

// Restricts the calling thread to the processors given (an earlier set read
// by AllowedProcessors, to undo a pin). False when the system refuses.
bool SetCurrentThreadProcessors(std::span<const int> processors);

}  // namespace platform
