// Cost against size as one SVG picture: a line per series (a map), x the
// size on a log-2 axis, y the cost on the value axis of plot_scale.h (log
// when the values span more than a factor of 100). A point may carry a
// range, drawn as a vertical bar; a series with no points is still named
// in the legend, with what the caller says about it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvid::compare {

struct LinePoint {
  double x = 0;
  double y = 0;
  std::optional<double> low;  // the range of y, if any
  std::optional<double> high;
};

struct LineSeries {
  std::string name;
  std::vector<LinePoint> points;
  std::string legend_note;  // after the name, e.g. "(no erase)"
};

struct LinePlot {
  std::string title;
  std::string subtitle;
  std::string x_label;
  std::string y_label;
  std::vector<LineSeries> series;
};

std::string RenderLinePlot(const LinePlot& plot);

}  // namespace korvid::compare
