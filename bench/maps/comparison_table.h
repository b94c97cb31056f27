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
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace korvid::bench {

inline constexpr const char* kReferenceName = "reference";

class ComparisonTable : public benchmark::ConsoleReporter {
 public:
  // `maps` in column order, IntMap first; `workloads` in row order.
  ComparisonTable(std::vector<std::string> maps, std::vector<std::string> workloads,
                  OutputOptions options);

  void ReportRuns(const std::vector<Run>& runs) override;

  // One line per result: workload, map, nanoseconds, then counter=value pairs.
  bool Save(const std::string& path) const;
  // Results saved by another process, shown as a second table under `title`.
  bool LoadSecond(const std::string& path, std::string title);

  // Prints the time and memory tables, `first_title` naming this process's runs.
  void Print(const std::string& first_title) const;

 private:
  struct Result {
    double nanoseconds = 0;
    std::map<std::string, double> counters;
  };
  using Results =
      std::map<std::string, std::map<std::string, Result>>;  // workload -> map -> result

  void PrintTimes(const Results& results, const std::string& title) const;
  void PrintMemory(const Results& results, const std::string& title) const;
  // The fastest map other than IntMap for `workload`, in either table, among
  // those whose clear-all keeps storage.
  double BestPeer(const std::string& workload) const;

  std::vector<std::string> maps_;
  std::vector<std::string> workloads_;
  Results results_;
  Results second_;
  std::string second_title_;
};

}  // namespace korvid::bench
