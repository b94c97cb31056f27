// A reporter that prints Google Benchmark's usual lines and collects the
// results, which Print then shows as a table: for each workload the time of
// every map, the machine-limit reference, and the ratios of IntMap to the best
// other map with the same property and to the reference. With repetitions it
// uses the medians. Results travel between processes as text (Save, Load), so
// that one table can hold the runs of a second process with other settings,
// and the "vs best" ratio can look at the best peer of either.
//
// Benchmarks are named "<workload>/<map>"; the reference's map name is
// "reference". A clear-all run reports the counter "keeps_storage"; the
// memory workload reports "bytes_per_entry" and "peak_bytes_per_entry".
//
// In the JSON and CSV formats nothing is printed while the runs go on; Print
// writes every run of both processes (machine_report.h), each with the field
// "korvid_table" naming its table, and IntMap's run in each row of a table
// with the ratios "vs_best" and "vs_ref" of that row. On the memory row
// "vs_best" is the ratio of the bytes held per entry and there is no
// "vs_ref"; a ratio that cannot be formed is left out.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run_record.h"

namespace korvid::bench {

inline constexpr const char* kReferenceName = "reference";

enum class OutputFormat { kConsole, kJson, kCsv };

// The format a --benchmark_format= value names; std::nullopt for a name
// other than console, json and csv.
std::optional<OutputFormat> FormatNamed(const std::string& name);

class ComparisonTable : public benchmark::ConsoleReporter {
 public:
  // `maps` in column order, IntMap first; `workloads` in row order.
  ComparisonTable(std::vector<std::string> maps, std::vector<std::string> workloads,
                  OutputFormat format, OutputOptions options);

  bool ReportContext(const Context& context) override;
  // PrintRunLines, then AddRuns.
  void ReportRuns(const std::vector<Run>& runs) override;
  // Google Benchmark's lines for these runs, in the console format only.
  void PrintRunLines(const std::vector<Run>& runs);
  // Takes the runs into the table without printing them.
  void AddRuns(const std::vector<Run>& runs);

  // Whether any run was reported (none in listing mode).
  bool has_runs() const { return has_runs_; }

  // One line per result and one per run record, each starting with its kind.
  bool Save(const std::string& path) const;
  // Results saved by another process, shown as a second table under `title`.
  bool LoadSecond(const std::string& path, std::string title);

  // Prints the time and memory tables, `first_title` naming this process's
  // runs; or, in the JSON and CSV formats, the runs of both.
  void Print(const std::string& first_title) const;

 private:
  struct Result {
    double nanoseconds = 0;
    std::map<std::string, double> counters;
    std::size_t record = 0;  // the run it comes from, in the table's records
  };
  using Results =
      std::map<std::string, std::map<std::string, Result>>;  // workload -> map -> result
  struct Table {
    Results results;
    std::vector<RunRecord> records;  // every run, in the JSON and CSV formats
  };
  struct Ratios {
    std::optional<double> vs_best;
    std::optional<double> vs_ref;
  };

  // Whether `results` holds a row of the time table.
  bool HasTimeRows(const Results& results) const;
  void PrintTimes(const Results& results, const std::string& title) const;
  void PrintMemory(const Results& results, const std::string& title) const;
  void PrintRecords(const std::string& first_title) const;
  // The records of `table`, marked with its title and the ratios of its rows.
  std::vector<RunRecord> MarkedRecords(const Table& table, const std::string& title) const;
  // The best (lowest) measure of a map other than IntMap for `workload`, in
  // either table, among those whose clear-all keeps storage.
  double BestPeer(const std::string& workload) const;
  Ratios RatiosOf(const Results& results, const std::string& workload) const;

  std::vector<std::string> maps_;
  std::vector<std::string> workloads_;
  OutputFormat format_;
  std::string json_start_;  // Google Benchmark's context, in the JSON format
  Table first_;
  Table second_;
  std::string second_title_;
  bool has_runs_ = false;
};

}  // namespace korvid::bench
