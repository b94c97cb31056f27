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

ProcessResult RunComparison(const std::string& format, std::vector<std::string> more = {}) {
  std::vector<std::string> args = kQuickRun;
  args.push_back("--benchmark_format=" + format);
  args.insert(args.end(), more.begin(), more.end());
  return RunProcess(KORVID_MAP_COMPARISON_PATH, args);
}

// Standard error without the notes of rounds taken again, which the
// machine's own changes of state can add to any run.
std::string WithoutRetakeNotes(const std::string& err) {
  std::istringstream lines(err);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" taken again: ") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

std::vector<std::string> NamesOfTable(const boost::json::value& document,
                                      const std::string& table) {
  std::vector<std::string> names;
  for (const boost::json::value& run : document.at("benchmarks").as_array()) {
    if (run.at("korvid_table").as_string() == table) {
      names.emplace_back(run.at("name").as_string());
    }
  }
  return names;
}

// Rounds run the maps in turn, yet each benchmark's rounds come out
// together, as repetitions with their aggregates, in registration order; a
// round during which the processor's state changed (here made up by the
// test flag) is taken again and replaces the first take.
TEST(MapComparisonOutput, RoundsKeepRegistrationOrderAndARoundIsTakenAgain) {
  const ProcessResult r =
      RunComparison("json", {"--benchmark_repetitions=3", "--korvid_pretend_state_change=2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("korvid_map_comparison: Lookup1000 round 2 taken again: the processor's "
                       "state changed during it"),
            std::string::npos)
      << r.err;
  boost::json::error_code error;
  const boost::json::value document = boost::json::parse(r.out, error);
  ASSERT_FALSE(error) << error.message() << " in:\n" << r.out;
  std::vector<std::string> expected;
  for (const std::string map : {"IntMap", "boost::unordered_flat_map", "reference"}) {
    const std::string name = "Lookup1000/" + map;
    expected.insert(expected.end(), {name, name, name, name + "_mean", name + "_median",
                                     name + "_stddev", name + "_cv"});
  }
  EXPECT_EQ(NamesOfTable(document, kFirstTable), expected);
  EXPECT_EQ(NamesOfTable(document, kSecondTable), expected);
  for (const boost::json::value& run : document.at("benchmarks").as_array()) {
    EXPECT_EQ(run.at("repetitions").to_number<int>(), 3);
  }
}

TEST(MapComparisonOutput, JsonIsOneDocumentWithBothRuns) {
  const ProcessResult r = RunComparison("json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(WithoutRetakeNotes(r.err), "");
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

// On the memory row, IntMap's vs_best is its bytes held per entry over the
// best peer's, not a ratio of the times of the measuring code; there is no
// reference, so no vs_ref.
TEST(MapComparisonOutput, MemoryRowComparesBytesHeld) {
  const ProcessResult r =
      RunProcess(KORVID_MAP_COMPARISON_PATH,
                 {"--benchmark_filter=^Memory1M/(IntMap|boost::unordered_flat_map)/",
                  "--benchmark_format=json", "--korvid_second_run=false"});
  ASSERT_EQ(r.status, 0) << r.err;
  boost::json::error_code error;
  const boost::json::value document = boost::json::parse(r.out, error);
  ASSERT_FALSE(error) << error.message() << " in:\n" << r.out;
  std::map<std::string, const boost::json::object*> runs;
  for (const boost::json::value& run : document.at("benchmarks").as_array()) {
    runs[std::string(run.at("name").as_string())] = &run.as_object();
  }
  ASSERT_EQ(runs.size(), 2u) << r.out;
  const boost::json::object& ours = *runs.at("Memory1M/IntMap/iterations:1");
  const boost::json::object& peer = *runs.at("Memory1M/boost::unordered_flat_map/iterations:1");
  const double held_ratio = ours.at("bytes_per_entry").to_number<double>() /
                            peer.at("bytes_per_entry").to_number<double>();
  ASSERT_TRUE(ours.contains("vs_best")) << r.out;
  EXPECT_DOUBLE_EQ(ours.at("vs_best").to_number<double>(), held_ratio);
  EXPECT_FALSE(ours.contains("vs_ref"));
  EXPECT_FALSE(peer.contains("vs_best"));
}

// What a script sees when the command line asks for nothing to compare: a
// format that does not exist, a filter that matches nothing (one message,
// no child run, no tables), or a listing.
TEST(MapComparisonOutput, NothingToCompareEndsWithOneMessageAndItsStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--benchmark_format=xml"},
       1,
       "",
       "korvid_map_comparison: unknown format in --benchmark_format=xml: use console, json or "
       "csv\n"},
      {{"--benchmark_out_format=html", "--benchmark_format=json"},
       1,
       "",
       "korvid_map_comparison: unknown format in --benchmark_out_format=html: use console, json "
       "or csv\n"},
      {{"--benchmark_filter=NoSuchRow"},
       1,
       "",
       "Failed to match any benchmarks against regex: NoSuchRow\n"},
      {{"--benchmark_filter=NoSuchRow", "--benchmark_format=csv"},
       1,
       "",
       "Failed to match any benchmarks against regex: NoSuchRow\n"},
      {{"--benchmark_filter=^Lookup1000/IntMap$", "--benchmark_list_tests=true"},
       0,
       "Lookup1000/IntMap\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ProcessResult r = RunProcess(KORVID_MAP_COMPARISON_PATH, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// The tables print only where they have rows, and each footnote only under
// a table that uses it.
TEST(MapComparisonOutput, TablesAndFootnotesOnlyWhereTheyHaveRows) {
  struct Case {
    std::string filter;
    bool time_table, memory_table, storage_note, ratio_note;
  };
  const std::vector<Case> cases = {
      {"^Memory1M/IntMap/", false, true, false, false},
      {"^Lookup1000/(IntMap|boost::unordered_flat_map)$", true, false, false, true},
      {"^ClearAll/std::unordered_map/", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    const ProcessResult r = RunProcess(
        KORVID_MAP_COMPARISON_PATH, {"--benchmark_filter=" + c.filter, "--benchmark_min_time=0.001",
                                     "--korvid_second_run=false", "--benchmark_color=false"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto has = [&](const char* text) { return r.out.find(text) != std::string::npos; };
    EXPECT_EQ(has("\nTime per operation, "), c.time_table) << r.out;
    EXPECT_EQ(has("\nBytes per entry of "), c.memory_table) << r.out;
    EXPECT_EQ(has("\n* its clear-all gives storage back"), c.storage_note) << r.out;
    EXPECT_EQ(has("\nvs best: "), c.ratio_note) << r.out;
  }
}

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
