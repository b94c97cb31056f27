// The benchmark report's pieces, byte for byte: time fields, result lines,
// name fields and widths, header lines, and failure and log blocks.
#include "runner/bench/bench_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/bench/bench_run_name.h"
#include "tests/support/case_names.h"

namespace runner {
namespace {

struct TimeCase {
  double ns_per_op;
  const char* expected;
};

class TimeFieldTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeFieldTest, PicksPrecisionAndColumnsByMagnitude) {
  // Several rows sit on either side of a limit. 999.94 keeps one digit after the point, while
  // 999.95 would round up to 1000.0 and is therefore printed as 1000. In the same way 99.995
  // becomes 100.0 and 9.9995 becomes 10.00, so rounding never leaves a digit too many. The sign
  // plays no part: -12.5 gets the two digits that 12.5 gets.
  EXPECT_EQ(FormatTimePerOp(GetParam().ns_per_op), GetParam().expected);
}

// The numbers of every row end in the same column: 10 for the integer part,
// then the point and the digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, TimeFieldTest,
    ::testing::Values(
        TimeCase{123456.0, "    123456 ns/op"}, TimeCase{999.95, "      1000 ns/op"},
        TimeCase{999.94, "       999.9 ns/op"}, TimeCase{500.5, "       500.5 ns/op"},
        TimeCase{99.995, "       100.0 ns/op"}, TimeCase{12.5, "        12.50 ns/op"},
        TimeCase{9.9995, "        10.00 ns/op"}, TimeCase{2.0, "         2.000 ns/op"},
        TimeCase{0.99995, "         1.000 ns/op"}, TimeCase{0.25, "         0.2500 ns/op"},
        TimeCase{0.099995, "         0.1000 ns/op"}, TimeCase{0.05, "         0.05000 ns/op"},
        TimeCase{0.005, "         0.005000 ns/op"}, TimeCase{0.00099995, "         0.001000 ns/op"},
        TimeCase{0.0009, "         0.0009000 ns/op"}, TimeCase{-12.5, "       -12.50 ns/op"},
        TimeCase{12345678901.0, "12345678901 ns/op"}),
    testsupport::CaseNames([](const TimeCase& c) {
      // The field without its alignment and unit: "0.0009000".
      const std::string field = c.expected;
      // For "    123456 ns/op" the digits start at 4 and the unit at 10, so six characters are
      // kept.
      const std::size_t start = field.find_first_not_of(' ');
      return testsupport::NamePiece(field.substr(start, field.find(" ns/op") - start));
    }));

struct ResultCase {
  const char* label;
  // Holds the count, the time in ns, the allocations and the bytes, in that order. The line prints
  // bytes before allocations: {5, 0, 10, 100} gives 100 / 5 = 20 B/op and then 10 / 5 = 2
  // allocs/op.
  BenchResult result;
  bool with_memory;
  const char* expected;
};

class ResultFieldsTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultFieldsTest, Line) {
  EXPECT_EQ(FormatResultFields(GetParam().result, GetParam().with_memory), GetParam().expected);
}

// The count is set to the right in eight columns, and a longer one such as 1000000000 moves the
// rest along instead of being cut. The memory figures are whole divisions: 1000 bytes over 3
// rounds give 333, and 8 allocations give 2, not 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultFieldsTest,
    ::testing::Values(
        ResultCase{"CountAndTime", {100, 1250, 0, 0}, false, "     100\t        12.50 ns/op\n"},
        ResultCase{"ZeroTimeLeavesOutTheTimeField", {5, 0, 0, 0}, false, "       5\n"},
        ResultCase{"ZeroTimeKeepsMemoryFields",
                   {5, 0, 10, 100},
                   true,
                   "       5\t      20 B/op\t       2 allocs/op\n"},
        ResultCase{"WideCountPushesTheLine",
                   {1'000'000'000, 2'000'000'000, 0, 0},
                   false,
                   "1000000000\t         2.000 ns/op\n"},
        ResultCase{"MemoryPerOpTruncates",
                   {3, 3000, 8, 1000},
                   true,
                   "       3\t      1000 ns/op\t     333 B/op\t       2 allocs/op\n"}),
    [](const ::testing::TestParamInfo<ResultCase>& param_info) {
      return std::string(param_info.param.label);
    });

TEST(NameFieldTest, PadsToWidthThenTab) {
  // The name has 16 characters, so 13 spaces fill it up to 29 before the tab.
  EXPECT_EQ(FormatNameField("BenchmarkClear-8", 29), "BenchmarkClear-8             \t");
  EXPECT_EQ(FormatNameField("BenchmarkLonger", 5), "BenchmarkLonger\t");  // never cut
}

struct WidthCase {
  std::vector<std::int64_t> processors;
  // Worked out from the 24 characters of the longest name. For 8 the suffix "-8" counts twice, 24
  // + 2 × 2 + 1 = 29; for 128 it is 24 + 2 × 4 + 1 = 33; for 1 there is no suffix and 25 is left.
  std::size_t expected;
};

class NameWidthTest : public ::testing::TestWithParam<WidthCase> {};

// The longest lab name, BenchmarkInsertNoPresize, has 24 characters.
TEST_P(NameWidthTest, LongestNamePlusTwiceTheLargestSuffixPlusOne) {
  // The longest name stands in the middle, so a width taken from the first or the last name would
  // not pass.
  const std::vector<std::string_view> names = {"BenchmarkClear", "BenchmarkInsertNoPresize",
                                               "BenchmarkLookup"};
  EXPECT_EQ(NameColumnWidth(names, GetParam().processors), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, NameWidthTest,
                         ::testing::Values(WidthCase{{1}, 25}, WidthCase{{8}, 29},
                                           WidthCase{{16}, 31}, WidthCase{{1, 4, 2}, 29},
                                           WidthCase{{128, 1}, 33}),
                         testsupport::CaseNames([](const WidthCase& c) {
                           std::string name = "cpu";
                           // Keeps the numbers in list order, so {1, 4, 2} becomes cpu_1_4_2.
                           for (const std::int64_t n : c.processors) {
                             name += '_';
                             name += std::to_string(n);
                           }
                           return name;
                         }));

// An empty list is a case of its own: the sum used above would give 0 + 2 × 2 + 1 = 5 for 8
// processors.
TEST(NameWidthTest, NoNamesNoWidth) { EXPECT_EQ(NameColumnWidth({}, {8}), 0u); }

TEST(ProcessorSuffixTest, EmptyForOneProcessor) {
  EXPECT_EQ(ProcessorSuffix(1), "");
  EXPECT_EQ(ProcessorSuffix(4), "-4");
  EXPECT_EQ(ProcessorSuffix(16), "-16");
}

// A repetition number only where a processor count has several runs.
TEST(RunTrackNameTest, RepetitionOnlyWhenCountedMoreThanOnce) {
  // The second argument counts from 0 and the printed number from 1, so repetition 2 of 3 reads
  // #3. With a total of 1 the number is left out.
  EXPECT_EQ(RunTrackName("BenchmarkLookup-2", 0, 1), "BenchmarkLookup-2");
  EXPECT_EQ(RunTrackName("BenchmarkLookup", 0, 3), "BenchmarkLookup #1");
  EXPECT_EQ(RunTrackName("BenchmarkLookup-2", 2, 3), "BenchmarkLookup-2 #3");
}

TEST(HeaderLinesTest, PkgAndCpuOnlyWhenKnown) {
  EXPECT_EQ(FormatHeaderLines("darwin", "arm64", "vesk/korvid", "Apple M1"),
            "goos: darwin\ngoarch: arm64\npkg: vesk/korvid\ncpu: Apple M1\n");
  // An empty value drops its whole line, label included.
  EXPECT_EQ(FormatHeaderLines("linux", "amd64", "", ""), "goos: linux\ngoarch: amd64\n");
}

// Every line ends in a line break, the last one too, so Lines(10) holds exactly ten of them.
std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "    line " + std::to_string(i) + "\n";
  return text;
}

// Starts with a line break of its own, which stands in for the tenth one of the log. That is why
// the expected texts take the last character off Lines(10) before adding this.
constexpr const char* kTruncated = "\n\t... [output truncated]\n";

struct TruncateCase {
  const char* label;
  std::string log;
  std::string expected;
};

class TruncateTest : public ::testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateTest, CutsAtTheTenthLineBreak) {
  EXPECT_EQ(TruncateBenchLog(GetParam().log), GetParam().expected);
}

// What counts is the tenth line break, not whether text is lost: ten full lines get the notice
// although nothing follows them, and nine lines stay as they are. Empty lines count as well, so of
// eleven bare breaks nine are kept and the notice brings the tenth.
INSTANTIATE_TEST_SUITE_P(
    Logs, TruncateTest,
    ::testing::Values(TruncateCase{"Empty", "", ""},
                      TruncateCase{"NineLinesWhole", Lines(9), Lines(9)},
                      TruncateCase{"TenLinesGetTheNotice", Lines(10),
                                   Lines(10).substr(0, Lines(10).size() - 1) + kTruncated},
                      TruncateCase{"TwelveLinesKeepTen", Lines(12),
                                   Lines(10).substr(0, Lines(10).size() - 1) + kTruncated},
                      TruncateCase{"TextAfterTenthBreakDropped", Lines(10) + "tail",
                                   Lines(10).substr(0, Lines(10).size() - 1) + kTruncated},
                      TruncateCase{"EmptyLinesCount", std::string(11, '\n'),
                                   std::string(9, '\n') + kTruncated}),
    [](const ::testing::TestParamInfo<TruncateCase>& param_info) {
      return std::string(param_info.param.label);
    });

// Twelve lines would be cut in a log block; under a failure all of them must stay.
TEST(BlocksTest, FailureBlockKeepsTheWholeLog) {
  EXPECT_EQ(FormatFailureBlock(false, "BenchmarkX-4", Lines(12)),
            "--- FAIL: BenchmarkX-4\n" + Lines(12));
  // The flag puts the byte 0x16 in front of the heading, and an empty log leaves the heading
  // alone.
  EXPECT_EQ(FormatFailureBlock(true, "BenchmarkX", ""), "\x16--- FAIL: BenchmarkX\n");
}

TEST(BlocksTest, LogBlockIsTruncated) {
  EXPECT_EQ(FormatLogBlock(false, "BenchmarkX", Lines(2)), "--- BENCH: BenchmarkX\n" + Lines(2));
  // Eleven lines are one too many, so the last is dropped and the notice follows the tenth.
  EXPECT_EQ(
      FormatLogBlock(true, "BenchmarkX-2", Lines(11)),
      "\x16--- BENCH: BenchmarkX-2\n" + Lines(10).substr(0, Lines(10).size() - 1) + kTruncated);
}

}  // namespace
}  // namespace runner
