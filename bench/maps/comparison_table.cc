#include "comparison_table.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace korvid::bench {
namespace {

constexpr const char* kMemoryWorkload = "Memory1M";

std::string FormatNanoseconds(double ns) {
  if (ns >= 1e6) return fmt::format("{:.2f} ms", ns / 1e6);
  if (ns >= 1e3) return fmt::format("{:.2f} us", ns / 1e3);
  return fmt::format("{:.1f} ns", ns);
}

}  // namespace

ComparisonTable::ComparisonTable(std::vector<std::string> maps, std::vector<std::string> workloads)
    : maps_(std::move(maps)), workloads_(std::move(workloads)) {}

void ComparisonTable::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    // With repetitions only the median stands for a benchmark; without, the one run.
    const bool is_median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool is_single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    if (!is_median && !is_single) continue;
    const std::string& name = run.run_name.function_name;
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) continue;
    Result result;
    // Manual time is the timed span alone; otherwise CPU time, since on a
    // shared machine wall time also counts the time spent descheduled.
    const double time = run.run_name.time_type == "manual_time" ? run.GetAdjustedRealTime()
                                                                : run.GetAdjustedCPUTime();
    result.nanoseconds = time * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& [counter, value] : run.counters) result.counters[counter] = value.value;
    results_[name.substr(0, slash)][name.substr(slash + 1)] = std::move(result);
  }
}

const ComparisonTable::Result* ComparisonTable::Find(const std::string& workload,
                                                     const std::string& map) const {
  const auto row = results_.find(workload);
  if (row == results_.end()) return nullptr;
  const auto cell = row->second.find(map);
  return cell == row->second.end() ? nullptr : &cell->second;
}

void ComparisonTable::Finalize() {
  ConsoleReporter::Finalize();
  PrintTimes();
  PrintMemory();
  std::fflush(stdout);
}

void ComparisonTable::PrintTimes() const {
  fmt::print(
      "\nTime per operation (one operation = one whole workload; clear-all: wall time of the "
      "clear alone; others: CPU time; medians when repeated)\n");
  fmt::print("{:<16}", "workload");
  for (const std::string& map : maps_) fmt::print(" {:>26}", map);
  fmt::print(" {:>12} {:>12} {:>12}\n", kReferenceName, "vs best", "vs ref");
  for (const std::string& workload : workloads_) {
    if (workload == kMemoryWorkload || results_.count(workload) == 0) continue;
    const Result* ours = Find(workload, maps_.front());
    // A clear-all is compared only with maps whose clear-all keeps storage too.
    const auto keeps_storage = [](const Result& result) {
      const auto found = result.counters.find("keeps_storage");
      return found == result.counters.end() || found->second > 0.5;
    };
    double best_other = std::numeric_limits<double>::infinity();
    fmt::print("{:<16}", workload);
    for (const std::string& map : maps_) {
      const Result* result = Find(workload, map);
      if (result == nullptr) {
        fmt::print(" {:>26}", "-");
        continue;
      }
      const bool comparable = keeps_storage(*result);
      fmt::print(" {:>26}", FormatNanoseconds(result->nanoseconds) + (comparable ? "  " : " *"));
      if (map != maps_.front() && comparable) {
        best_other = std::min(best_other, result->nanoseconds);
      }
    }
    const Result* reference = Find(workload, kReferenceName);
    fmt::print(" {:>12}", reference ? FormatNanoseconds(reference->nanoseconds) : "-");
    fmt::print(" {:>12}", ours && best_other < std::numeric_limits<double>::infinity()
                              ? fmt::format("{:.2f}", ours->nanoseconds / best_other)
                              : "-");
    fmt::print(" {:>12}\n", ours && reference
                                ? fmt::format("{:.2f}", ours->nanoseconds / reference->nanoseconds)
                                : "-");
  }
  fmt::print("* its clear-all gives storage back, so it is left out of the comparison\n");
}

void ComparisonTable::PrintMemory() const {
  if (results_.count(kMemoryWorkload) == 0) return;
  fmt::print(
      "\nBytes per entry of a 1048576-entry map built without a hint (allocation counters)\n");
  fmt::print("{:<16}", "measure");
  for (const std::string& map : maps_) fmt::print(" {:>26}", map);
  fmt::print("\n");
  for (const char* counter : {"bytes_per_entry", "peak_bytes_per_entry"}) {
    fmt::print("{:<16}", counter == std::string("bytes_per_entry") ? "held" : "peak in build");
    for (const std::string& map : maps_) {
      const Result* result = Find(kMemoryWorkload, map);
      std::string cell = "-";
      if (result != nullptr && result->counters.count(counter) != 0) {
        cell = fmt::format("{:.2f}", result->counters.at(counter));
      }
      fmt::print(" {:>26}", cell);
    }
    fmt::print("\n");
  }
}

}  // namespace korvid::bench
