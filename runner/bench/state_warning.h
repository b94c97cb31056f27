// The warning that a benchmark's runs were not all taken with the processor
// in one state. Each run is framed by two probes of the processor's state
// (platform/processor_state_probe.h); when the runs' probe figures split
// into two states, the runs on the smaller side are named, so that a
// reader knows which result lines to set aside.
#pragma once

#include <span>
#include <string>

namespace runner {

struct SampleProbes {
  std::string name;  // the run as the trace names its track: "BenchmarkLookup-2 #3"
  int processor;     // where the probes ran
  double before_ns_per_load;
  double after_ns_per_load;
};

// The run's figure: the faster of its two probes. A slow state that covers
// the run shows in both; a probe slowed on its own (an interruption the
// probe's passes did not escape) shows in one only.
double SampleFigure(const SampleProbes& sample);

// The warning line for one benchmark's runs, in run order; empty when their
// figures agree, and for fewer than three runs, which cannot say which
// state is the other one.
std::string FormatStateWarning(std::span<const SampleProbes> samples);

}  // namespace runner
