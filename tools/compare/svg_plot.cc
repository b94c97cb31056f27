/*
 * Draws the comparison as one SVG string: title, legend, then a panel per metric with a row per
 * benchmark and a line per file. RenderSvg first fixes the shared Layout from the longest name and
 * the number of files, then adds up the panel heights, because the opening tag needs the full
 * size. Each panel builds its own PlotScale from its samples, and Layout::X turns values into
 * pixels through it. Later elements cover earlier ones, so the order of appending is the order of
 * layers.
 */
#include "tools/compare/svg_plot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tools/compare/metric_units.h"
#include "tools/compare/plot_scale.h"
#include "tools/compare/svg_text.h"
#include "tools/compare/value_format.h"

namespace korvid::compare {
namespace {

// The picture is this wide unless long names need more to leave the plot
// area kMinPlotWidth.
constexpr double kWidth = 1000;
// Setting the least width of the plot area makes the picture grow for long names instead of
// squeezing the data.
constexpr double kMinPlotWidth = 480;
constexpr double kMargin = 16;
constexpr double kNameFontSize = 13;
// Width of one character of the monospaced name font, in pixels.
constexpr double kNameCharWidth = kNameFontSize * 0.61;
// Room to the right of the plot for the delta and p-value, reserved when there is more than one
// file.
constexpr double kAnnotationWidth = 170;
constexpr double kFileLineHeight = 16;
constexpr double kRowPadding = 10;
constexpr double kPanelTitleHeight = 44;
constexpr double kAxisHeight = 58;
constexpr double kPanelGap = 24;
constexpr const char* kFont = "DejaVu Sans, Arial, sans-serif";
constexpr const char* kMonoFont = "DejaVu Sans Mono, Consolas, monospace";
// More samples than this on one line are drawn as a density strip.
constexpr std::size_t kMaxDrawnSamples = 250;
constexpr double kDensityColumn = 2;
// Equal samples are stacked over this many pixels at most.
constexpr double kTieStackHeight = 12;
constexpr const char* kColors[] = {"#3b6fb6", "#e07b24", "#3a9a4a",
                                   "#c0392b", "#7d5ba6", "#8c6d31"};

// Colors repeat from the seventh file on. The legend, the lines and the annotations all go through
// this function, so a file looks the same everywhere.
const char* FileColor(std::size_t file) { return kColors[file % std::size(kColors)]; }

// Geometry shared by the panels.
struct Layout {
  double width = 0;
  double plot_left = 0;
  double plot_right = 0;
  // Height of a whole benchmark row, with one line per file plus padding, and equal for all rows
  // even where a file lacks the benchmark.
  double row_height = 0;
  std::size_t files = 0;

  // Maps the scale's 0 to 1 onto the plot area. With edges at 200 and 800, a position of 0.25
  // lands at 350.
  double X(const PlotScale& scale, double value) const {
    return plot_left + scale.Position(value) * (plot_right - plot_left);
  }
};

// The order of the checks matters: a counted change is settled before `tested` is looked at, so it
// is never labelled "too few", and the p-value is read only once the change is known to be tested.
std::string AnnotationText(const Change& change) {
  if (change.counted) return fmt::format("{} (counted)", FormatDelta(change.delta));
  if (!change.tested) return "~ (too few)";
  const std::string p = FormatPValue(change.test.p_two_sided);
  if (!change.significant) return fmt::format("~ (p={})", p);
  return fmt::format("{} (p={})", FormatDelta(change.delta), p);
}

std::string Dot(double x, double y, const char* color) {
  return fmt::format(
      "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"2.6\" fill=\"{}\" fill-opacity=\"0.75\"/>\n", x, y,
      color);
}

// Up to kMaxDrawnSamples: every sample a dot. Equal samples are stacked
// across the line's height with their count beside them; the others get a
// small vertical spread so that close values do not hide each other.
std::string SampleDots(const Layout& layout, const PlotScale& scale, const SeriesSummary& summary,
                       const char* color, double y) {
  // Sorting a copy brings equal samples together, so each run from `start` to `end` is one
  // distinct value.
  std::vector<double> sorted;
  sorted.reserve(summary.samples.size());
  for (const Sample& sample : summary.samples) sorted.push_back(sample.value);
  std::sort(sorted.begin(), sorted.end());
  std::string svg;
  std::size_t singles = 0;
  for (std::size_t start = 0; start < sorted.size();) {
    std::size_t end = start + 1;
    while (end < sorted.size() && sorted[end] == sorted[start]) ++end;
    const std::size_t count = end - start;
    const double x = layout.X(scale, sorted[start]);
    if (count == 1) {
      // Single samples cycle through offsets of -3, -1.5, 0, 1.5 and 3 pixels. The pattern is
      // fixed rather than random, so the same data gives the same picture.
      svg += Dot(x, y + (static_cast<double>(singles++ % 5) - 2) * 1.5, color);
    } else {
      // The count is at least 2 here, so the division is sound. Up to four equal samples sit 4
      // pixels apart; beyond that the step shrinks to keep the stack 12 pixels high, for example 1
      // pixel for 13 samples. The stack is centered on y.
      const double step = std::min(kTieStackHeight / static_cast<double>(count - 1), 4.0);
      const double first = y - step * static_cast<double>(count - 1) / 2;
      for (std::size_t i = 0; i < count; ++i) {
        svg += Dot(x, first + step * static_cast<double>(i), color);
      }
      svg += SvgText(x + 4, y - 3, "start", 9, fmt::format("fill=\"{}\"", color),
                     fmt::format("×{}", count));
    }
    start = end;
  }
  return svg;
}

// Beyond kMaxDrawnSamples: the samples counted in columns kDensityColumn
// pixels wide and drawn as one strip, darker where more samples fall, so
// that the picture's size does not grow with the sample count.
std::string SampleDensity(const Layout& layout, const PlotScale& scale,
                          const SeriesSummary& summary, const char* color, double y) {
  const double width = layout.plot_right - layout.plot_left;
  // The extra column takes values at the right edge: a plot 600 pixels wide has columns 0 to 299,
  // and a value at its very end falls in column 300.
  const auto columns = static_cast<std::size_t>(std::ceil(width / kDensityColumn)) + 1;
  std::vector<std::size_t> counts(columns, 0);
  for (const Sample& sample : summary.samples) {
    const double at = (layout.X(scale, sample.value) - layout.plot_left) / kDensityColumn;
    // Clamping before use as an index keeps a position that rounding pushed just outside the plot
    // from reaching past the vector.
    const auto column = static_cast<std::size_t>(std::clamp(at, 0.0, double(columns - 1)));
    ++counts[column];
  }
  // At least 1, since this function is called with more than kMaxDrawnSamples samples, so the
  // opacity below can divide by it.
  const double most = static_cast<double>(*std::max_element(counts.begin(), counts.end()));
  std::string svg;
  for (std::size_t c = 0; c < columns; ++c) {
    if (counts[c] == 0) continue;
    // Opacity starts at 0.15 so that a lone sample stays visible: with 5 in the fullest column, a
    // column of 1 gets 0.15 + 0.85 / 5 = 0.32 and the fullest gets 1.
    svg += fmt::format(
        "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{}\" height=\"10\" fill=\"{}\" "
        "fill-opacity=\"{:.2f}\"/>\n",
        layout.plot_left + static_cast<double>(c) * kDensityColumn, y - 5, kDensityColumn, color,
        0.15 + 0.85 * static_cast<double>(counts[c]) / most);
  }
  return svg;
}

// One file's line inside a benchmark row.
std::string SeriesLine(const Layout& layout, const PlotScale& scale, const SeriesSummary& summary,
                       bool counted, std::size_t file, double y) {
  std::string svg;
  const char* color = FileColor(file);
  const double low = layout.X(scale, summary.interval.low);
  const double high = layout.X(scale, summary.interval.high);
  // A counted figure has no interval: its samples do not vary by chance.
  if (!counted) {
    // Drawn first so that samples and median lie on top. The width is at least one pixel, because
    // an interval whose ends coincide would otherwise vanish.
    svg += fmt::format(
        "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"8\" fill=\"{}\" "
        "fill-opacity=\"0.30\" stroke=\"{}\" stroke-width=\"1\"/>\n",
        low, y - 4, std::max(high - low, 1.0), color, color);
  }
  if (summary.samples.size() > kMaxDrawnSamples) {
    svg += SampleDensity(layout, scale, summary, color, y);
  } else {
    svg += SampleDots(layout, scale, summary, color, y);
  }
  const double median = layout.X(scale, summary.median);
  svg += fmt::format(
      "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#1a1a1a\" "
      "stroke-width=\"2.5\"/>\n",
      median, y - 7, median, y + 7);
  // Too few samples for the level: the bar is [min, max]; say what it covers.
  if (!counted && summary.samples.size() >= 2 && !summary.interval.reaches_level) {
    // Starts to the right of both the bar and the median tick, so the percentage covers neither.
    svg +=
        SvgText(std::max(high, median) + 6, y + 3.5, "start", 9, fmt::format("fill=\"{}\"", color),
                fmt::format("{:.1f}%", summary.interval.level * 100));
  }
  return svg;
}

std::string Panel(const Comparison& comparison, const MetricComparison& metric,
                  const Layout& layout, double top) {
  // Samples of all files and all rows go into one scale, which makes positions comparable down the
  // whole panel.
  std::vector<double> values;
  for (const ComparisonRow& row : metric.rows) {
    for (const auto& cell : row.cells) {
      if (!cell) continue;
      for (const Sample& sample : cell->samples) values.push_back(sample.value);
    }
  }
  std::string svg;
  const std::string title = MetricTitle(metric.unit);
  svg += SvgText(kMargin, top + 24, "start", 17, "font-weight=\"bold\"", title);
  // PlotScale::Covering needs at least one value, so an empty panel has to return before the scale
  // is built.
  if (values.empty()) {
    svg += SvgText(kMargin, top + 44, "start", 13, "", "no benchmark to compare");
    return svg;
  }
  // Byte units get ticks on powers of two, and byte and allocation counts keep their linear ticks
  // on whole numbers.
  const PlotScale scale =
      PlotScale::Covering(values, metric.unit.starts_with("B/"), IsWholeCountUnit(metric.unit));
  const double rows_top = top + kPanelTitleHeight;
  const double rows_bottom = rows_top + layout.row_height * static_cast<double>(metric.rows.size());

  // Grid and axis first, so that the data lies on top.
  for (double tick : scale.Ticks()) {
    const double x = layout.X(scale, tick);
    svg += fmt::format(
        "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#d8d8d8\"/>\n", x,
        rows_top, x, rows_bottom + 5);
    svg += SvgText(x, rows_bottom + 20, "middle", 12, "", FormatShortValue(metric.unit, tick, 3));
  }
  svg += fmt::format(
      "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#555\"/>\n",
      layout.plot_left, rows_bottom, layout.plot_right, rows_bottom);
  const std::string axis_label =
      fmt::format("{}{}", MetricTitle(metric.unit), scale.logarithmic() ? ", log scale" : "");
  svg += SvgText((layout.plot_left + layout.plot_right) / 2, rows_bottom + 42, "middle", 13, "",
                 axis_label);
  svg += SvgText(kMargin, rows_top - 6, "start", 12, "fill=\"#555\"", "benchmark");
  if (comparison.files.size() > 1) {
    svg += SvgText(layout.plot_right + 10, rows_top - 6, "start", 12, "fill=\"#555\"",
                   "delta of medians (p)");
  }

  for (std::size_t r = 0; r < metric.rows.size(); ++r) {
    const ComparisonRow& row = metric.rows[r];
    const double row_top = rows_top + layout.row_height * static_cast<double>(r);
    // Every other row gets a gray band, starting with the first. It is drawn after the grid, so
    // the grid lines do not show through it, and before the row's name and data.
    if (r % 2 == 0) {
      svg += fmt::format(
          "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"#f3f3f3\"/>\n",
          kMargin / 2, row_top, layout.width - kMargin, layout.row_height);
    }
    svg += SvgText(kMargin, row_top + layout.row_height / 2 + 4.5, "start", kNameFontSize,
                   fmt::format("font-family=\"{}\"", kMonoFont), row.benchmark);
    for (std::size_t f = 0; f < row.cells.size(); ++f) {
      // Centers each file's line in its own 16-pixel slot, with half the padding above. Two files
      // make a row of 42 pixels with lines at 13 and 29, leaving 13 below the last.
      const double y = row_top + kRowPadding / 2 + kFileLineHeight * (static_cast<double>(f) + 0.5);
      // A file without the benchmark leaves its slot blank, so the other files keep their
      // positions.
      if (row.cells[f]) svg += SeriesLine(layout, scale, *row.cells[f], metric.counted, f, y);
      if (f > 0 && row.changes[f]) {
        const bool significant = row.changes[f]->significant;
        svg += SvgText(
            layout.plot_right + 10, y + 4, "start", 12,
            fmt::format("fill=\"{}\"{}", FileColor(f), significant ? " font-weight=\"bold\"" : ""),
            AnnotationText(*row.changes[f]));
      }
    }
  }
  return svg;
}

// Has to agree with what Panel draws: title, rows, then the axis, whose label sits 42 pixels below
// the last row and so fits in kAxisHeight. RenderSvg uses it both for the total height and for
// placing the next panel.
double PanelHeight(const MetricComparison& metric, const Layout& layout) {
  return kPanelTitleHeight + layout.row_height * static_cast<double>(metric.rows.size()) +
         kAxisHeight;
}

// What the legend has to explain: only what the picture shows.
struct Marks {
  bool short_interval = false;
  bool ties = false;
  bool density = false;
};

// Repeats the conditions under which SeriesLine and SampleDots draw each mark. If those change,
// these must follow, or the legend explains something absent or leaves a mark unexplained.
Marks MarksShown(const Comparison& comparison) {
  Marks marks;
  for (const MetricComparison& metric : comparison.metrics) {
    for (const ComparisonRow& row : metric.rows) {
      for (const auto& cell : row.cells) {
        if (!cell) continue;
        const std::size_t n = cell->samples.size();
        if (!metric.counted && n >= 2 && !cell->interval.reaches_level) marks.short_interval = true;
        if (n > kMaxDrawnSamples) {
          marks.density = true;
          // A line drawn as a strip shows no "×n" labels, so its equal samples do not count as
          // ties.
          continue;
        }
        std::vector<double> values;
        for (const Sample& sample : cell->samples) values.push_back(sample.value);
        std::sort(values.begin(), values.end());
        // Equal neighbors in the sorted copy are exactly the runs that SampleDots stacks.
        if (std::adjacent_find(values.begin(), values.end()) != values.end()) marks.ties = true;
      }
    }
  }
  return marks;
}

std::string Legend(const Comparison& comparison, double y) {
  std::string svg;
  double x = kMargin;
  for (std::size_t f = 0; f < comparison.files.size(); ++f) {
    const std::string label = comparison.files.size() > 1 && f == 0
                                  ? comparison.labels[f] + " (base)"
                                  : comparison.labels[f];
    svg += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"12\" height=\"12\" fill=\"{}\"/>\n",
                       x, y - 10, FileColor(f));
    svg += SvgText(x + 17, y, "start", 13, "", label);
    // Advances past the color square, the label at about 7.5 pixels per column, and a gap. A label
    // 10 columns wide moves the next entry by 17 + 75 + 24 = 116 pixels.
    x += 17 + static_cast<double>(DisplayWidth(label)) * 7.5 + 24;
  }
  const Marks marks = MarksShown(comparison);
  std::string key = "dots: samples; bar: 95% confidence interval of the median";
  if (marks.short_interval)
    key += " (a percentage beside it: too few samples, [min, max] covers that)";
  key += "; black tick: median";
  if (marks.ties) key += "; ×n: n equal samples";
  svg += SvgText(kMargin, y + 20, "start", 12, "fill=\"#555\"", key);
  // A line of its own below the key. With the legend at 54 it lands at 90, still inside the
  // 100-pixel header of RenderSvg.
  if (marks.density) {
    svg += SvgText(kMargin, y + 36, "start", 12, "fill=\"#555\"",
                   fmt::format("strip: more than {} samples on a line, darker where more fall",
                               kMaxDrawnSamples));
  }
  return svg;
}

}  // namespace

std::string RenderSvg(const Comparison& comparison) {
  // Starting at 12 keeps a usable name column when names are short or there are none.
  std::size_t longest_name = 12;
  for (const MetricComparison& metric : comparison.metrics) {
    for (const ComparisonRow& row : metric.rows) {
      longest_name = std::max(longest_name, DisplayWidth(row.benchmark));
    }
  }
  Layout layout;
  layout.files = comparison.files.size();
  layout.plot_left = kMargin + static_cast<double>(longest_name) * kNameCharWidth + 16;
  const double annotation = comparison.files.size() > 1 ? kAnnotationWidth : 0.0;
  // With two files and a longest name of 40 columns, plot_left is 16 + 317.2 + 16 = 349.2, so the
  // width becomes 349.2 + 480 + 170 + 16 = 1015.2 and the plot area gets exactly its minimum of
  // 480. With short names the width stays 1000 and the plot takes the rest.
  layout.width = std::max(kWidth, layout.plot_left + kMinPlotWidth + annotation + kMargin);
  layout.plot_right = layout.width - kMargin - annotation;
  layout.row_height = kRowPadding + kFileLineHeight * static_cast<double>(layout.files);

  const double header_height = 100;
  double height = header_height;
  for (const MetricComparison& metric : comparison.metrics) {
    height += PanelHeight(metric, layout) + kPanelGap;
  }

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0:.0f}\" height=\"{1:.0f}\" "
      "viewBox=\"0 0 {0:.0f} {1:.0f}\" font-family=\"{2}\">\n",
      layout.width, height, kFont);
  svg += fmt::format("<rect width=\"{:.0f}\" height=\"{:.0f}\" fill=\"white\"/>\n", layout.width,
                     height);
  const std::string title = comparison.files.size() == 1
                                ? fmt::format("Benchmark results of {}", comparison.labels[0])
                            : comparison.files.size() == 2
                                ? fmt::format("Benchmark results: {} against the base {}",
                                              comparison.labels[1], comparison.labels[0])
                                : fmt::format("Benchmark results: {} files against the base {}",
                                              comparison.files.size() - 1, comparison.labels[0]);
  svg += SvgText(kMargin, 28, "start", 20, "font-weight=\"bold\"", title);
  svg += Legend(comparison, 54);
  // Moves down by the same panel height and gap that were summed into `height`. If the two loops
  // differed, panels would overlap or run off the picture.
  double top = header_height;
  for (const MetricComparison& metric : comparison.metrics) {
    svg += Panel(comparison, metric, layout, top);
    top += PanelHeight(metric, layout) + kPanelGap;
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace korvid::compare
