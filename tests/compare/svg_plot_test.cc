// The plot's value axis, and what the picture holds: a title, labelled axes
// with units, every name and every sample, the log axis when values span more
// than a factor of 100, and text escaped for XML.
#include "tools/compare/svg_plot.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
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

// Counts of whole things get whole ticks, even when every value is 0.
TEST(PlotScaleTest, WholeCountsGetWholeTicks) {
  EXPECT_EQ(PlotScale::Covering(std::vector<double>{0, 0}, true, true).Ticks(),
            (std::vector<double>{0, 1}));
  EXPECT_EQ(PlotScale::Covering(std::vector<double>{0, 2}, false, true).Ticks(),
            (std::vector<double>{0, 1, 2, 3}));
  // Other units may take fractions.
  EXPECT_EQ(PlotScale::Covering(std::vector<double>{0, 2}, false, false).Ticks(),
            (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5}));
}

TEST(PlotScaleTest, HugeValuesStayFiniteWithFewTicks) {
  for (bool log_range : {true, false}) {
    const std::vector<double> values =
        log_range ? std::vector<double>{1e20, 1.7e308} : std::vector<double>{1.5e308, 1.7e308};
    const PlotScale scale = PlotScale::Covering(values, false);
    EXPECT_EQ(scale.logarithmic(), log_range);
    EXPECT_TRUE(std::isfinite(scale.high())) << scale.high();
    EXPECT_TRUE(std::isfinite(scale.Position(1.7e308)));
    EXPECT_LE(scale.Ticks().size(), 13u);
    EXPECT_GE(scale.Ticks().size(), 2u);
  }
}

Comparison Parsed(const std::string& base, const std::string& other) {
  auto a = ParseBenchText(base, "a.txt");
  auto b = ParseBenchText(other, "b.txt");
  EXPECT_TRUE(a.ok() && b.ok());
  return Compare({std::move(a).value(), std::move(b).value()});
}

std::string Repeated(const std::string& name, std::size_t count, double first, double step,
                     const std::string& more = "") {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += fmt::format("{}\t100\t{} ns/op{}\n", name, first + step * static_cast<double>(i), more);
  }
  return text;
}

// The cy of every circle, in order.
std::vector<std::string> CircleHeights(const std::string& svg) {
  std::vector<std::string> heights;
  for (std::size_t at = svg.find("cy=\""); at != std::string::npos;
       at = svg.find("cy=\"", at + 1)) {
    heights.push_back(svg.substr(at + 4, svg.find('"', at + 4) - at - 4));
  }
  return heights;
}

// Four samples reach 87.5%, not 95%: the bar says what it covers. Six
// equal samples are stacked with their count. A panel of zero bytes has
// ticks at whole bytes.
TEST(SvgPlotTest, ShowsCoverageTiesAndWholeByteTicks) {
  const std::string svg = RenderSvg(Parsed(Repeated("BenchmarkFew-2", 4, 100, 1, "\t0 B/op"),
                                           Repeated("BenchmarkFew-2", 6, 210, 0, "\t0 B/op")));
  EXPECT_EQ(Count(svg, ">87.5%</text>"), 2u);  // B/op [0, 0] too
  EXPECT_NE(svg.find("(a percentage beside it: too few samples, [min, max] covers that)"),
            std::string::npos);
  // The tied line: six dots at six heights, and "×6" beside them (twice:
  // the B/op panel too, and the base's four zeros there).
  EXPECT_EQ(Count(svg, ">×6</text>"), 2u);
  EXPECT_EQ(Count(svg, ">×4</text>"), 1u);
  const std::vector<std::string> heights = CircleHeights(svg);
  ASSERT_EQ(heights.size(), 20u);
  const std::vector<std::string> tied(heights.begin() + 4, heights.begin() + 10);
  EXPECT_EQ(std::set<std::string>(tied.begin(), tied.end()).size(), 6u);
  EXPECT_NE(svg.find(">0 B</text>"), std::string::npos);
  EXPECT_NE(svg.find(">1 B</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">0.2 B</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">0.05 B</text>"), std::string::npos);
}

// Every sample is a dot up to a few hundred per line; beyond that a strip
// of bounded size, so the picture does not grow with the sample count.
TEST(SvgPlotTest, SizeIsBoundedWhateverTheSampleCount) {
  const std::string some = RenderSvg(
      Parsed(Repeated("BenchmarkA-2", 250, 1000, 0.5), Repeated("BenchmarkA-2", 250, 1100, 0.5)));
  EXPECT_EQ(Count(some, "<circle"), 500u);
  for (std::size_t n : {1000u, 20000u}) {
    const std::string svg = RenderSvg(
        Parsed(Repeated("BenchmarkA-2", n, 1000, 0.01), Repeated("BenchmarkA-2", n, 1100, 0.01)));
    EXPECT_EQ(Count(svg, "<circle"), 0u);
    EXPECT_NE(svg.find("strip: more than 250 samples on a line"), std::string::npos);
    EXPECT_LT(svg.size(), 40'000u);
  }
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
  EXPECT_EQ(Count(svg, "~ (too few)"), 2u);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

}  // namespace
