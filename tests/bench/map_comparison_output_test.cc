// The map comparison's machine-readable output: with --benchmark_format=json
// or csv, standard output is one document in that format holding the runs of
// both processes, each marked with its table, and IntMap's row with its ratios.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

// Three quick rows of one workload: IntMap, a peer for "vs best" and the reference.
const std::vector<std::string> kQuickRun = {
    "--benchmark_filter=^Lookup1000/(IntMap|boost::unordered_flat_map|reference)$",
    "--benchmark_min_time=0.001"};
constexpr const char* kFirstTable = "as it stands";
constexpr const char* kSecondTable = "every map with glibc.malloc.hugetlb=1";

ProcessResult RunComparison(const std::string& format) {
  std::vector<std::string> args = kQuickRun;
  args.push_back("--benchmark_format=" + format);
  return RunProcess(KORVID_MAP_COMPARISON_PATH, args);
}

TEST(MapComparisonOutput, JsonIsOneDocumentWithBothRuns) {
  const ProcessResult r = RunComparison("json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  boost::json::error_code error;
  const boost::json::value document = boost::json::parse(r.out, error);
  ASSERT_FALSE(error) << error.message() << " in:\n" << r.out;
  EXPECT_TRUE(document.at("context").is_object());

  std::map<std::string, std::vector<std::string>> names_by_table;
  for (const boost::json::value& run : document.at("benchmarks").as_array()) {
    const std::string table(run.at("korvid_table").as_string());
    const std::string name(run.at("name").as_string());
    names_by_table[table].push_back(name);
    EXPECT_GT(run.at("cpu_time").to_number<double>(), 0) << name;
    // Only IntMap's row carries the ratios; with a peer and the reference both are there.
    const bool ours = name == "Lookup1000/IntMap";
    EXPECT_EQ(run.as_object().contains("vs_best"), ours) << name;
    EXPECT_EQ(run.as_object().contains("vs_ref"), ours) << name;
    if (ours) {
      EXPECT_GT(run.at("vs_best").to_number<double>(), 0);
      EXPECT_GT(run.at("vs_ref").to_number<double>(), 0);
    }
  }
  const std::vector<std::string> expected = {
      "Lookup1000/IntMap", "Lookup1000/boost::unordered_flat_map", "Lookup1000/reference"};
  EXPECT_EQ(names_by_table[kFirstTable], expected);
  EXPECT_EQ(names_by_table[kSecondTable], expected);
  EXPECT_EQ(names_by_table.size(), 2u);
}

// Splits a CSV line whose quoted cells hold no commas, as every cell here.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.push_back("");
  return cells;
}

TEST(MapComparisonOutput, CsvIsOneTableWithBothRuns) {
  const ProcessResult r = RunComparison("csv");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  const std::vector<std::string> header = Cells(line);
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
  for (const char* name : {"name", "cpu_time", "korvid_table", "vs_best", "vs_ref"}) {
    ASSERT_EQ(column.count(name), 1u) << name << " in " << line;
  }

  std::map<std::string, int> rows_by_table;
  while (std::getline(lines, line)) {
    const std::vector<std::string> cells = Cells(line);
    ASSERT_EQ(cells.size(), header.size()) << line;
    ++rows_by_table[cells[column["korvid_table"]]];
    const bool ours = cells[column["name"]] == "\"Lookup1000/IntMap\"";
    EXPECT_EQ(cells[column["vs_best"]].empty(), !ours) << line;
  }
  EXPECT_EQ(rows_by_table,
            (std::map<std::string, int>{{'"' + std::string(kFirstTable) + '"', 3},
                                        {'"' + std::string(kSecondTable) + '"', 3}}));
}

}  // namespace
