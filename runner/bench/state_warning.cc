/*
 * Turns the probe figures of one benchmark's runs into a single warning line, or an empty string
 * when there is nothing to report. Each run is reduced to one figure, the platform code picks the
 * indices of the runs in the other state, and one pass splits the figures into two groups whose
 * medians the text sets side by side.
 */
#include "runner/bench/state_warning.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/processor_state_probe.h"

namespace runner {
namespace {

// Sorts its own copy, so the caller's order stays. The list must not be empty, since half - 1
// would wrap around. Figures 4, 1, 3, 2 give (2 + 3) / 2 = 2.5.
double Median(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  const std::size_t half = figures.size() / 2;
  return figures.size() % 2 == 1 ? figures[half] : (figures[half - 1] + figures[half]) / 2;
}

// "a", "a and b", "a, b and c".
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

}  // namespace

double SampleFigure(const SampleProbes& sample) {
  return std::min(sample.before_ns_per_load, sample.after_ns_per_load);
}

std::string FormatStateWarning(std::span<const SampleProbes> samples) {
  if (samples.size() < 3) return {};
  std::vector<double> figures;
  for (const SampleProbes& sample : samples) figures.push_back(SampleFigure(sample));
  const std::vector<std::size_t> other = platform::SamplesInOtherState(figures);
  if (other.empty()) return {};

  std::vector<std::string> names;
  std::vector<double> other_figures;
  std::vector<double> rest_figures;
  // Walks both lists in step, which relies on the indices in other being ascending: an index out
  // of order would never match.
  for (std::size_t i = 0, next = 0; i < samples.size(); ++i) {
    if (next < other.size() && other[next] == i) {
      names.push_back(samples[i].name);
      other_figures.push_back(figures[i]);
      ++next;
    } else {
      rest_figures.push_back(figures[i]);
    }
  }
  const std::size_t rest = rest_figures.size();
  return fmt::format(
      "testing: warning: {} ran with processor {} in another state: a probe load took {:.2f} ns, "
      "against {:.2f} ns around the other {} run{}; compare runs of one state only\n",
      NameList(names), samples[other.front()].processor, Median(other_figures),
      Median(rest_figures), rest, rest == 1 ? "" : "s");
}

}  // namespace runner
