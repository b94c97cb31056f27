#include "tools/compare/plot_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvid::compare {
namespace {

// About this many ticks on a linear axis.
constexpr double kLinearTicks = 6;
// At most this many decades get a tick on a log axis.
constexpr int kMaxDecadeTicks = 12;

// The 1-2-5 step that gives about kLinearTicks ticks over span; with binary,
// the power of two (512 B, 1 KiB, 2 MiB, ...) nearest above; with whole,
// at least 1.
double NiceStep(double span, bool binary, bool whole) {
  if (whole && span / kLinearTicks < 1) return 1;
  if (binary && span / kLinearTicks >= 1) {
    return std::pow(2.0, std::ceil(std::log2(span / kLinearTicks)));
  }
  const double raw = span / kLinearTicks;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (raw <= factor * decade) return factor * decade;
  }
  return 10 * decade;
}

}  // namespace

PlotScale PlotScale::Covering(std::span<const double> values, bool binary, bool whole) {
  const auto [min_it, max_it] = std::minmax_element(values.begin(), values.end());
  const double min = *min_it, max = *max_it;
  // The room at the ends must not overflow next to the largest double.
  constexpr double kLargest = std::numeric_limits<double>::max();
  if (min > 0 && max / min > kLogScaleRatio) {
    // Ten percent of room on each side, in ratio.
    return PlotScale(true, binary, whole, min / 1.1, std::min(max * 1.1, kLargest));
  }
  double span = max - min;
  if (span == 0) span = min == 0 ? 1 : std::fabs(min) * 0.1;
  const double step = NiceStep(span, binary, whole);
  double low = std::max(std::floor((min - span * 0.05) / step) * step, -kLargest);
  double high = std::min(std::ceil((max + span * 0.05) / step) * step, kLargest);
  // Keep a range of values that are all 0 or above from dipping below 0.
  if (min >= 0 && low < 0) low = 0;
  return PlotScale(false, binary, whole, low, high);
}

double PlotScale::Position(double value) const {
  if (logarithmic_) return (std::log(value) - std::log(low_)) / (std::log(high_) - std::log(low_));
  return (value - low_) / (high_ - low_);
}

std::vector<double> PlotScale::Ticks() const {
  std::vector<double> ticks;
  if (logarithmic_) {
    const int first = static_cast<int>(std::floor(std::log10(low_)));
    const int last = static_cast<int>(std::ceil(std::log10(high_)));
    const bool with_minor = std::log10(high_ / low_) < 3;
    // Every decade up to kMaxDecadeTicks of them; past that, every n-th.
    const int stride = std::max(1, (last - first + kMaxDecadeTicks - 1) / kMaxDecadeTicks);
    for (int exponent = first; exponent <= last; exponent += stride) {
      const double decade = std::pow(10.0, exponent);
      for (double factor : {1.0, 2.0, 5.0}) {
        if (factor != 1 && !with_minor) continue;
        const double tick = factor * decade;
        if (tick >= low_ && tick <= high_) ticks.push_back(tick);
      }
    }
    return ticks;
  }
  const double step = NiceStep(high_ - low_, binary_, whole_);
  const double first = std::ceil(low_ / step - 1e-9);
  // "+ 0.0" turns the -0 of a tick at zero into 0.
  for (double i = first; i * step <= high_ + step * 1e-9; i += 1) ticks.push_back(i * step + 0.0);
  return ticks;
}

}  // namespace korvid::compare
