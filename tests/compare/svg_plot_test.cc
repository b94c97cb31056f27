// The plot's value axis, and what the picture holds: a title, labelled axes
// with units, every name and every sample, the log axis when values span more
// than a factor of 100, and text escaped for XML.
#include "tools/compare/svg_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/compare/plot_scale.h"

namespace {

using namespace korvid::compare;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(PlotScaleTest, LinearUpToAFactorOf100) {
  const PlotScale scale = PlotScale::Covering(std::vector<double>{200, 1090}, false);
  EXPECT_FALSE(scale.logarithmic());
  EXPECT_EQ(scale.low(), 0);
  EXPECT_EQ(scale.high(), 1200);
  EXPECT_EQ(scale.Ticks(), (std::vector<double>{0, 200, 400, 600, 800, 1000, 1200}));
  EXPECT_DOUBLE_EQ(scale.Position(scale.low()), 0);
  EXPECT_DOUBLE_EQ(scale.Position(scale.high()), 1);
  // A span of exactly 100 stays linear; zeros never go logarithmic.
  EXPECT_FALSE(PlotScale::Covering(std::vector<double>{10, 1000}, false).logarithmic());
  EXPECT_FALSE(PlotScale::Covering(std::vector<double>{0, 4477431}, true).logarithmic());
}

TEST(PlotScaleTest, LogarithmicBeyondAFactorOf100) {
  const PlotScale scale = PlotScale::Covering(std::vector<double>{1000, 1800000}, false);
  EXPECT_TRUE(scale.logarithmic());
  EXPECT_EQ(scale.Ticks(), (std::vector<double>{1000, 10000, 100000, 1000000}));
  EXPECT_NEAR(scale.Position(std::sqrt(scale.low() * scale.high())), 0.5, 1e-12);
  // Under three decades the ticks add 2 and 5.
  const PlotScale narrow = PlotScale::Covering(std::vector<double>{3, 400}, false);
  EXPECT_EQ(narrow.Ticks(), (std::vector<double>{5, 10, 20, 50, 100, 200}));
}

TEST(PlotScaleTest, ByteTicksArePowersOfTwo) {
  const PlotScale scale = PlotScale::Covering(std::vector<double>{0, 4096}, true);
  EXPECT_EQ(scale.Ticks(), (std::vector<double>{0, 1024, 2048, 3072, 4096, 5120}));
}

Comparison TwoFiles() {
  auto base = ParseBenchText(
      "BenchmarkInsert<&>-2\t100\t1800000 ns/op\nBenchmarkInsert<&>-2\t100\t1700000 ns/op\n"
      "BenchmarkLookup-2\t100\t10000 ns/op\nBenchmarkLookup-2\t100\t11000 ns/op\n"
      "BenchmarkLookup-2\t100\t10500 ns/op\n",
      "before.txt");
  auto after = ParseBenchText(
      "BenchmarkInsert<&>-2\t100\t1600000 ns/op\nBenchmarkLookup-2\t100\t12000 ns/op\n",
      "after.txt");
  EXPECT_TRUE(base.ok() && after.ok());
  return Compare({std::move(base).value(), std::move(after).value()});
}

TEST(SvgPlotTest, DrawsEverySampleWithTitleNamesAndAxisLabels) {
  const std::string svg = RenderSvg(TwoFiles());
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 80);
  EXPECT_NE(svg.find("Benchmark results: after.txt against the base before.txt"),
            std::string::npos);
  EXPECT_NE(svg.find(">before.txt (base)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">ns/op (time per operation)</text>"), std::string::npos);
  // 1.6 ms to 10 µs spans more than 100: a log axis, said in the label.
  EXPECT_NE(svg.find(">ns/op (time per operation), log scale</text>"), std::string::npos);
  EXPECT_NE(svg.find(">BenchmarkInsert&lt;&amp;&gt;-2</text>"), std::string::npos);
  EXPECT_NE(svg.find(">BenchmarkLookup-2</text>"), std::string::npos);
  EXPECT_EQ(Count(svg, "<circle"), 7u);
  EXPECT_NE(svg.find(">10 µs</text>"), std::string::npos);
  EXPECT_NE(svg.find(">1 ms</text>"), std::string::npos);
  // Too few samples for a test: the row says so.
  EXPECT_EQ(Count(svg, "~ (n&lt;4)"), 2u);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

}  // namespace
