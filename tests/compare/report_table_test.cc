// What the report's notes say, and how long they may grow.
#include "tools/compare/report_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvid::compare;

// However many samples lie beyond the fences, the note lists five and
// counts the rest, so its length does not grow with the file.
TEST(ReportTableTest, OutlierNoteListsAFewAndCountsTheRest) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "BenchmarkA-2\t100\t1000 ns/op\n";
  for (int i = 0; i < 8; ++i) text += "BenchmarkA-2\t100\t" + std::to_string(5000 + i) + " ns/op\n";
  auto file = ParseBenchText(text, "run.txt");
  ASSERT_TRUE(file.ok()) << file.error();
  const Report report = BuildReport(Compare({std::move(file).value()}));
  ASSERT_EQ(report.tables.size(), 1u);
  ASSERT_EQ(report.tables[0].notes.size(), 1u);
  EXPECT_EQ(report.tables[0].notes[0],
            "outliers beyond 1.5 IQR: BenchmarkA-2 in run.txt: 5.000 µs (line 41), 5.001 µs "
            "(line 42), 5.002 µs (line 43), 5.003 µs (line 44), 5.004 µs (line 45) and 3 more");
}

}  // namespace
