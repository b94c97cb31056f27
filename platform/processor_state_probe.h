// A processor's state, seen from inside: a short fixed piece of overlapped
// work (independent loads over an array that fits the second-level cache)
// whose speed tells a processor running at full width from one whose core
// is shared or throttled. Chains of dependent loads do not tell them apart;
// many loads in flight do, and those are what a fast map relies on.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace platform {

struct ProbeReading {
  int processor;       // where the probe ran (-1 when unknown)
  double ns_per_load;  // the best of a few passes, so an interruption does not count
};

// Runs the probe on the calling thread: five passes of 16384 independent
// loads over a 256 KiB array, at positions read from a table, about 40
// microseconds in all. The first call also fills the arrays.
ProbeReading ProbeProcessorState();

// Given the probe figures of a series of samples (any positive figures, in
// the series' order), the indices, ascending, of the samples on the smaller
// side when the series splits into two states: sorted, its widest step
// between neighbours is both a real change (at least kStateStepRatio) and
// wider than the spread on either side of it. Empty when the figures agree,
// or there are fewer than two. On an even split the slower side is named.
std::vector<std::size_t> SamplesInOtherState(std::span<const double> ns_per_load);

// The smallest step between two states' probe figures taken as a change of
// state. On the two-processor machines this was written on, probes taken
// in one state read 0.30 to 0.38 ns, a spread of up to 1.27 between the
// best and the worst; the slow state slows work like this 1.5 to 2 times.
inline constexpr double kStateStepRatio = 1.3;

}  // namespace platform
