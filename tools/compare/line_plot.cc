/*
 * Draws a line plot as one SVG string. A first pass gathers all sizes and costs to fix both axes;
 * then the grid, the frame, the series and the legend are appended in that order, since SVG paints
 * later elements over earlier ones. Two local functions map data to pixels and are shared by the
 * grid and the series, so marks and grid lines agree. With nothing to scale, a message replaces
 * the axes, but the title and legend still appear.
 */
#include "tools/compare/line_plot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tools/compare/plot_scale.h"
#include "tools/compare/svg_text.h"

namespace korvid::compare {
namespace {

// The margins leave a plot area from x 84 to 630 and y 64 to 456.
constexpr double kWidth = 860;
constexpr double kHeight = 520;
constexpr double kLeft = 84;
constexpr double kRight = 230;  // room for the legend
constexpr double kTop = 64;
constexpr double kBottom = 64;
// Goes inside a double-quoted attribute, so it must hold no double quotes itself.
constexpr const char* kFont = "DejaVu Sans, Arial, sans-serif";
// Series take colors by index modulo six, so a seventh shares the first one's color.
constexpr const char* kColors[] = {"#c0392b", "#3b6fb6", "#e07b24",
                                   "#3a9a4a", "#7d5ba6", "#8c6d31"};

// 1024 as 1Ki, 2^20 as 1Mi, others in thousands or millions.
std::string SizeLabel(double size) {
  // The tolerance absorbs rounding in the logarithm. A size of 16384 gives exponent 14 and so
  // 16Ki, while 1536 is no power of two and gives 1.5k.
  const double exponent = std::log2(size);
  if (std::fabs(exponent - std::round(exponent)) < 1e-9) {
    const int e = static_cast<int>(std::round(exponent));
    if (e >= 20) return fmt::format("{}Mi", 1 << (e - 20));
    if (e >= 10) return fmt::format("{}Ki", 1 << (e - 10));
    return fmt::format("{}", 1 << e);
  }
  return size >= 1e6 ? fmt::format("{:.2f}M", size / 1e6) : fmt::format("{:.1f}k", size / 1e3);
}

// Trailing zeros are dropped: 2500 gives 2.5k and 3000 gives 3k.
std::string ValueLabel(double value) {
  if (value >= 1e6) return fmt::format("{:g}M", value / 1e6);
  if (value >= 1e3) return fmt::format("{:g}k", value / 1e3);
  return fmt::format("{:g}", value);
}

}  // namespace

std::string RenderLinePlot(const LinePlot& plot) {
  std::vector<double> xs;
  std::vector<double> ys;
  for (const LineSeries& series : plot.series) {
    for (const LinePoint& point : series.points) {
      xs.push_back(point.x);
      ys.push_back(point.y);
      // Range ends count too, so that the value axis also covers the vertical bars and not just
      // the points.
      if (point.low) ys.push_back(*point.low);
      if (point.high) ys.push_back(*point.high);
    }
  }
  // A log axis needs values above 0; zeros (no misses counted) sit at its foot.
  std::vector<double> positive;
  for (const double y : ys) {
    if (y > 0) positive.push_back(y);
  }
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0:.0f}\" height=\"{1:.0f}\" "
      "viewBox=\"0 0 {0:.0f} {1:.0f}\" font-family=\"{2}\">\n",
      kWidth, kHeight, kFont);
  svg +=
      fmt::format("<rect width=\"{:.0f}\" height=\"{:.0f}\" fill=\"white\"/>\n", kWidth, kHeight);
  svg += SvgText(16, 26, "start", 17, "font-weight=\"bold\"", plot.title);
  svg += SvgText(16, 46, "start", 12, "fill=\"#555\"", plot.subtitle);
  const double left = kLeft, right = kWidth - kRight, top = kTop, bottom = kHeight - kBottom;
  // Guards the dereferences and the scale below, which need at least one size and one positive
  // value. Costs that are all 0 end up here as well.
  if (xs.empty() || positive.empty()) {
    svg += SvgText((left + right) / 2, (top + bottom) / 2, "middle", 14, "", "nothing measured");
  } else {
    const auto [x_min, x_max] = std::minmax_element(xs.begin(), xs.end());
    // Sizes must be above 0 for the logarithm. The padding of 0.3 keeps points off the frame and,
    // when there is a single size, leaves a span of 0.6 so that the mapping does not divide by
    // zero.
    const double x_low = std::log2(*x_min) - 0.3, x_high = std::log2(*x_max) + 0.3;
    const auto X = [&](double x) {
      return left + (std::log2(x) - x_low) / (x_high - x_low) * (right - left);
    };
    const PlotScale scale = PlotScale::Covering(positive, false);
    const auto Y = [&](double y) {
      const double clamped = scale.logarithmic() ? std::max(y, scale.low()) : y;
      // Subtracted from the bottom because SVG's y grows downwards.
      return bottom - scale.Position(clamped) * (bottom - top);
    };
    for (const double tick : scale.Ticks()) {
      svg += fmt::format(
          "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#e2e2e2\"/>\n",
          left, Y(tick), right, Y(tick));
      svg += SvgText(left - 6, Y(tick) + 4, "end", 11, "", ValueLabel(tick));
    }
    // Visits the whole powers of two inside the padded range. Sizes from 1Ki to 1Mi give 9.7 to
    // 20.3, so exponents 10 to 20 get a line.
    for (int e = static_cast<int>(std::ceil(x_low)); e <= static_cast<int>(std::floor(x_high));
         ++e) {
      const double x = X(std::pow(2.0, e));
      svg += fmt::format(
          "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#eeeeee\"/>\n", x,
          top, x, bottom);
      // On a span of 8 or more only even exponents are labelled, to keep the text from crowding: a
      // span of 10.6 shows 1Ki, 4Ki, 16Ki and so on up to 1Mi.
      if (e % 2 == 0 || x_high - x_low < 8) {
        svg += SvgText(x, bottom + 16, "middle", 11, "", SizeLabel(std::pow(2.0, e)));
      }
    }
    svg += fmt::format(
        "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"none\" "
        "stroke=\"#555\"/>\n",
        left, top, right - left, bottom - top);
    for (std::size_t s = 0; s < plot.series.size(); ++s) {
      const char* color = kColors[s % std::size(kColors)];
      // Sorted in a copy, as the plot is const; unsorted points would make the line double back.
      std::vector<LinePoint> points = plot.series[s].points;
      std::sort(points.begin(), points.end(),
                [](const LinePoint& a, const LinePoint& b) { return a.x < b.x; });
      std::string path;
      for (const LinePoint& point : points) {
        // The first point opens the path with a move and later ones add line segments. The path is
        // written after the loop, so it lies over the bars and circles.
        path += fmt::format("{}{:.1f},{:.1f}", path.empty() ? "M" : " L", X(point.x), Y(point.y));
        // A range of zero height, or one with an end missing, gets no bar.
        if (point.low && point.high && *point.high > *point.low) {
          svg += fmt::format(
              "<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\" stroke=\"{3}\" "
              "stroke-opacity=\"0.5\" stroke-width=\"3\"/>\n",
              X(point.x), Y(*point.low), Y(*point.high), color);
        }
        svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"2.8\" fill=\"{}\"/>\n",
                           X(point.x), Y(point.y), color);
      }
      if (!path.empty()) {
        // The first series is drawn thicker to stand out. A series with one point has a path with
        // no segment, so only its circle shows.
        svg += fmt::format("<path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"{}\"/>\n",
                           path, color, s == 0 ? 2.6 : 1.6);
      }
    }
    svg += SvgText((left + right) / 2, kHeight - 18, "middle", 13, "", plot.x_label);
    // Written by hand because the text is rotated about its own anchor, so the label has to be
    // escaped here.
    svg += fmt::format(
        "<text x=\"18\" y=\"{0:.1f}\" text-anchor=\"middle\" font-size=\"13\" "
        "transform=\"rotate(-90 18 {0:.1f})\">{1}</text>\n",
        (top + bottom) / 2, SvgEscape(plot.y_label + (scale.logarithmic() ? ", log scale" : "")));
  }
  // Runs outside the branch above, so series without points are listed too. The same color index
  // as in the drawing loop ties each entry to its line.
  for (std::size_t s = 0; s < plot.series.size(); ++s) {
    const double y = top + 10 + 22 * static_cast<double>(s);
    svg += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"14\" height=\"4\" fill=\"{}\"/>\n",
                       right + 14, y - 4, kColors[s % std::size(kColors)]);
    std::string label = plot.series[s].name;
    if (!plot.series[s].legend_note.empty()) label += " " + plot.series[s].legend_note;
    svg += SvgText(right + 34, y + 1, "start", 12, "", label);
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace korvid::compare
