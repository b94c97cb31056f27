// The value axis of a plot: linear, or logarithmic when the values span more
// than kLogScaleRatio, with round tick values.
#pragma once

#include <span>
#include <vector>

namespace korvid::compare {

// Values spanning more than this factor (all above 0) get a log axis.
inline constexpr double kLogScaleRatio = 100;

class PlotScale {
 public:
  // A scale covering every value, with a little room at both ends. Binary
  // (byte counts) puts linear ticks on multiples of a power of two; whole
  // (counts of whole things) keeps linear ticks on whole numbers.
  // REQUIRES: values is not empty.
  static PlotScale Covering(std::span<const double> values, bool binary, bool whole = false);

  bool logarithmic() const { return logarithmic_; }
  double low() const { return low_; }
  double high() const { return high_; }

  // Where a value falls, from 0 at low() to 1 at high().
  double Position(double value) const;

  // Round values inside [low, high]: 1-2-5 steps on a linear axis; powers
  // of ten on a log axis, with 2 and 5 between them when it spans fewer
  // than three decades.
  std::vector<double> Ticks() const;

 private:
  PlotScale(bool logarithmic, bool binary, bool whole, double low, double high)
      : logarithmic_(logarithmic), binary_(binary), whole_(whole), low_(low), high_(high) {}
  bool logarithmic_;
  bool binary_;
  bool whole_;
  double low_;
  double high_;
};

}  // namespace korvid::compare
