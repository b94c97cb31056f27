// Grouping a file's result lines by benchmark and unit, and the refusals
// that name the file and line.
#include "tools/compare/bench_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using korvid::compare::BenchFile;
using korvid::compare::ParseBenchText;
using korvid::compare::ReadBenchFile;

TEST(BenchFileTest, GroupsSamplesByBenchmarkAndUnitWithTheirLines) {
  const std::string text =
      "goos: linux\n"
      "BenchmarkB-2\t10\t5 ns/op\t1 B/op\t1 allocs/op\n"
      "BenchmarkA-2\t10\t7 ns/op\t2 B/op\t0 allocs/op\n"
      "--- BENCH: BenchmarkA-2\n"
      "    x.cc:1: logged\n"
      "BenchmarkB-2\t10\t6 ns/op\t3 B/op\t1 allocs/op\n"
      "BenchmarkC-2 \t--- FAIL: BenchmarkC-2\n"
      "PASS\n";
  const auto file = ParseBenchText(text, "run.txt");
  ASSERT_TRUE(file.ok()) << file.error();
  const BenchFile& f = file.value();
  ASSERT_EQ(f.benchmarks.size(), 2u);
  // Benchmarks keep the order of their first result line, not alphabetical order, so B comes
  // before A.
  EXPECT_EQ(f.benchmarks[0].name, "BenchmarkB-2");
  EXPECT_EQ(f.benchmarks[1].name, "BenchmarkA-2");
  const auto& b = f.benchmarks[0];
  ASSERT_EQ(b.metrics.size(), 3u);
  EXPECT_EQ(b.metrics[1].unit, "B/op");
  ASSERT_EQ(b.metrics[1].samples.size(), 2u);
  EXPECT_EQ(b.metrics[1].samples[0].value, 1);
  EXPECT_EQ(b.metrics[1].samples[0].line, 2u);
  EXPECT_EQ(b.metrics[1].samples[1].value, 3);
  EXPECT_EQ(b.metrics[1].samples[1].line, 6u);
  // A run that failed gives no samples: C is missing from benchmarks and is listed with its line
  // here, while the file as a whole still parses.
  ASSERT_EQ(f.unfinished_runs.size(), 1u);
  EXPECT_EQ(f.unfinished_runs[0], std::make_pair(std::string("BenchmarkC-2"), std::size_t{7}));
}

TEST(BenchFileTest, RefusesMixedUnitsForOneBenchmark) {
  const auto file = ParseBenchText(
      "BenchmarkA-2\t10\t7 ns/op\t2 B/op\t0 allocs/op\n"
      "BenchmarkB-2\t10\t7 ns/op\n"
      "BenchmarkA-2\t10\t8 ns/op\n",
      "run.txt");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error(),
            "run.txt:3: BenchmarkA-2: mixed units: this line has \"ns/op\", line 1 has "
            "\"ns/op B/op allocs/op\"");
}

TEST(BenchFileTest, RefusesABadLineWithItsNumber) {
  const auto file = ParseBenchText("PASS\nBenchmarkA-2\t10\t7,5 ns/op\n", "run.txt");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error(), "run.txt:2: BenchmarkA-2: malformed number \"7,5\" for ns/op");
}

// Neither header lines nor an unfinished run counts as a result, so the third text is refused just
// like the empty one.
TEST(BenchFileTest, RefusesAFileWithoutResults) {
  for (const char* text : {"", "goos: linux\nPASS\n", "BenchmarkA-2 \t--- FAIL: BenchmarkA-2\n"}) {
    const auto file = ParseBenchText(text, "empty.txt");
    ASSERT_FALSE(file.ok()) << text;
    EXPECT_EQ(file.error(),
              "empty.txt: no benchmark result lines (such as \"BenchmarkLookup-2 \\t 100\\t "
              "17137 ns/op\")");
  }
}

// The two cases fail at different steps. A missing path fails on opening, while a directory can be
// opened for reading on Linux and fails only at the read, hence "cannot read". The macro is a
// string literal, joined to its neighbour at compile time.
TEST(BenchFileTest, RefusesWhatCannotBeRead) {
  const auto missing = ReadBenchFile(COMPARE_DATA_DIR "/no-such-file.txt");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            COMPARE_DATA_DIR "/no-such-file.txt: cannot open: No such file or directory");
  const auto directory = ReadBenchFile(COMPARE_DATA_DIR);
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error(), COMPARE_DATA_DIR ": cannot read: Is a directory");
}

// Two samples show that the unterminated last line is kept.
TEST(BenchFileTest, ReadsTheLastLineWithoutNewline) {
  const auto file = ParseBenchText("BenchmarkA\t1\t5 ns/op\nBenchmarkA\t1\t6 ns/op", "run.txt");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file.value().benchmarks[0].metrics[0].samples.size(), 2u);
}

}  // namespace
