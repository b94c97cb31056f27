// A reporter that prints Google Benchmark's usual lines and, at the end, one
// table: for each workload the time of every map, the machine-limit reference,
// and the ratios of IntMap to the best other map with the same property and
// to the reference. With repetitions it uses the medians.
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
  ComparisonTable(std::vector<std::string> maps, std::vector<std::string> workloads);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Result {
    double nanoseconds = 0;
    std::map<std::string, double> counters;
  };
  void PrintTimes() const;
  void PrintMemory() const;
  const Result* Find(const std::string& workload, const std::string& map) const;

  std::vector<std::string> maps_;
  std::vector<std::string> workloads_;
  std::map<std::string, std::map<std::string, Result>> results_;  // workload -> map -> result
};

}  // namespace korvid::bench
