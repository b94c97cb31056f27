/*
 * Turns finished benchmark runs into comparison rows, keyed by workload and then by map, and
 * prints them as console tables or as JSON or CSV records. AddRuns fills the first table from this
 * process's runs, while LoadSecond fills the second from text that Save wrote elsewhere. Print
 * comes last, because the ratios look for the best peer across both tables and so need both
 * filled. In the JSON and CSV formats each result also holds the index of its run record, which is
 * how a ratio computed for a row finds its way onto the right record.
 */
#include "comparison_table.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "machine_report.h"

namespace korvid::bench {
namespace {

// Rows of this workload are compared by bytes instead of time, so the time table skips them and
// PrintMemory shows them.
constexpr const char* kMemoryWorkload = "Memory1M";

// A clear-all is compared only with maps whose clear-all keeps storage too.
template <class Result>
bool KeepsStorage(const Result& result) {
  const auto found = result.counters.find("keeps_storage");
  // A run without the counter counts as keeping storage, so workloads that don't report it stay in
  // the comparison. The counter is a double, hence the threshold: 1 keeps, 0 doesn't.
  return found == result.counters.end() || found->second > 0.5;
}

// A template, since the table's result types are private to ComparisonTable and can't be named
// here. Looks up with find, so a missing workload or map gives null and adds no empty row; the
// casts give every return the same deduced type.
template <class Results>
const auto* FindIn(const Results& results, const std::string& workload, const std::string& map) {
  const auto row = results.find(workload);
  using Cell = typename Results::mapped_type::mapped_type;
  if (row == results.end()) return static_cast<const Cell*>(nullptr);
  const auto cell = row->second.find(map);
  return cell == row->second.end() ? static_cast<const Cell*>(nullptr) : &cell->second;
}

// What a row compares: the bytes held per entry on the memory row, where
// the time is that of the measuring code, and the time on every other row.
template <class Result>
std::optional<double> Measure(const std::string& workload, const Result& result) {
  if (workload != kMemoryWorkload) return result.nanoseconds;
  const auto held = result.counters.find("bytes_per_entry");
  // Without the counter there is nothing to compare, and the caller leaves the map out of the
  // ratio instead of counting it as zero bytes.
  if (held == result.counters.end()) return std::nullopt;
  return held->second;
}

// The unit is chosen on the unrounded value: 1500 gives "1.50 us", 2500000 gives "2.50 ms", and
// 999 stays "999.0 ns".
std::string FormatNanoseconds(double ns) {
  if (ns >= 1e6) return fmt::format("{:.2f} ms", ns / 1e6);
  if (ns >= 1e3) return fmt::format("{:.2f} us", ns / 1e3);
  return fmt::format("{:.1f} ns", ns);
}

}  // namespace

std::optional<OutputFormat> FormatNamed(const std::string& name) {
  if (name == "console") return OutputFormat::kConsole;
  if (name == "json") return OutputFormat::kJson;
  if (name == "csv") return OutputFormat::kCsv;
  return std::nullopt;
}

// `maps` must not be empty: the ratio methods take its first entry as the map being compared with
// the others.
ComparisonTable::ComparisonTable(std::vector<std::string> maps, std::vector<std::string> workloads,
                                 OutputFormat format, OutputOptions options)
    : ConsoleReporter(options),
      maps_(std::move(maps)),
      workloads_(std::move(workloads)),
      format_(format) {}

bool ComparisonTable::ReportContext(const Context& context) {
  switch (format_) {
    case OutputFormat::kConsole:
      return ConsoleReporter::ReportContext(context);
    case OutputFormat::kJson: {
      // The document's start as Google Benchmark writes it; the runs follow in Print.
      std::ostringstream start;
      // A temporary reporter writes the context into a string, so standard output stays empty
      // until PrintRecords writes the whole document.
      benchmark::JSONReporter json;
      json.SetOutputStream(&start);
      json.SetErrorStream(&GetErrorStream());
      json.ReportContext(context);
      json_start_ = start.str();
      return true;
    }
    case OutputFormat::kCsv:
      // The context goes to the error stream, which keeps standard output to the CSV rows alone.
      PrintBasicContext(&GetErrorStream(), context);
      return true;
  }
  return true;
}

void ComparisonTable::ReportRuns(const std::vector<Run>& runs) {
  PrintRunLines(runs);
  AddRuns(runs);
}

void ComparisonTable::PrintRunLines(const std::vector<Run>& runs) {
  // The qualified call matters: a plain ReportRuns would reach the override above, which calls
  // this method again without end.
  if (format_ == OutputFormat::kConsole) ConsoleReporter::ReportRuns(runs);
}

void ComparisonTable::AddRuns(const std::vector<Run>& runs) {
  has_runs_ = has_runs_ || !runs.empty();
  for (const Run& run : runs) {
    // Recorded before the checks below, so failed runs, single repetitions and the other
    // aggregates still appear in the JSON and CSV output although they never become a table cell.
    if (format_ != OutputFormat::kConsole) first_.records.push_back(RecordOf(run));
    if (run.error_occurred) continue;
    // With repetitions only the median stands for a benchmark; without, the one run.
    const bool is_median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // Rounds of a repeated benchmark arrive with repetitions above 1, so they are passed over here
    // and their median aggregate fills the cell.
    const bool is_single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    if (!is_median && !is_single) continue;
    const std::string& name = run.run_name.function_name;
    // Splits at the first slash: "A/B" becomes workload "A", map "B". A name without a slash has
    // no place in the table and is skipped.
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) continue;
    Result result;
    // Manual time is the timed span alone; otherwise CPU time, since on a
    // shared machine wall time also counts the time spent descheduled.
    const double time = run.run_name.time_type == "manual_time" ? run.GetAdjustedRealTime()
                                                                : run.GetAdjustedCPUTime();
    // The adjusted time is per iteration in the run's own unit, and the multiplier is that unit's
    // count per second. For 2.5 ms: 2.5 * 1e9 / 1e3 = 2500000 ns.
    result.nanoseconds = time * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& [counter, value] : run.counters) result.counters[counter] = value.value;
    // The record pushed for this run is the last one, so its index is size - 1. In the console
    // format no records are kept and the 0 is only a filler.
    result.record = first_.records.empty() ? 0 : first_.records.size() - 1;
    // A later run of the same workload and map replaces the earlier one.
    first_.results[name.substr(0, slash)][name.substr(slash + 1)] = std::move(result);
  }
}

// Writes the first table only, as tab-separated lines. Seventeen significant digits let a double
// come back unchanged when read. Records are written in their stored order, because each result
// line refers to its record by position.
bool ComparisonTable::Save(const std::string& path) const {
  std::ofstream out(path);
  for (const auto& [workload, row] : first_.results) {
    for (const auto& [map, result] : row) {
      out << "result\t" << workload << '\t' << map << '\t'
          << fmt::format("{:.17g}", result.nanoseconds) << '\t' << result.record;
      for (const auto& [counter, value] : result.counters) {
        out << '\t' << counter << '=' << fmt::format("{:.17g}", value);
      }
      out << '\n';
    }
  }
  for (const RunRecord& record : first_.records) out << "record\t" << Encode(record) << '\n';
  // Flushing first brings out write errors still held back by buffering; a file that couldn't be
  // opened also ends up as false here.
  return static_cast<bool>(out.flush());
}

// Reads into a local table and stores it only after the last line parsed, so a false return leaves
// the previous second table and title as they were.
bool ComparisonTable::LoadSecond(const std::string& path, std::string title) {
  std::ifstream in(path);
  if (!in) return false;
  Table loaded;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    std::getline(fields, kind, '\t');
    if (kind == "record") {
      // Everything after "record" and its tab is handed on whole, since the encoded record may
      // contain tabs of its own.
      std::optional<RunRecord> record = Decode(line.substr(kind.size() + 1));
      if (!record) return false;
      loaded.records.push_back(std::move(*record));
      continue;
    }
    std::string workload, map, nanoseconds, record, counter;
    if (kind != "result" || !std::getline(fields, workload, '\t') ||
        !std::getline(fields, map, '\t') || !std::getline(fields, nanoseconds, '\t') ||
        !std::getline(fields, record, '\t')) {
      return false;
    }
    Result result;
    result.nanoseconds = std::stod(nanoseconds);
    result.record = std::stoul(record);
    // The remaining fields are counters as name=value; a result line without counters ends the
    // loop at once.
    while (std::getline(fields, counter, '\t')) {
      const std::size_t equals = counter.find('=');
      if (equals == std::string::npos) return false;
      result.counters[counter.substr(0, equals)] = std::stod(counter.substr(equals + 1));
    }
    loaded.results[workload][map] = std::move(result);
  }
  second_ = std::move(loaded);
  second_title_ = std::move(title);
  return true;
}

// Returns infinity when no peer qualifies, which RatiosOf takes as "no ratio". Looking in both
// tables gives the same workload one common denominator in each.
double ComparisonTable::BestPeer(const std::string& workload) const {
  double best = std::numeric_limits<double>::infinity();
  for (const Results* results : {&first_.results, &second_.results}) {
    for (const std::string& map : maps_) {
      if (map == maps_.front()) continue;
      const Result* result = FindIn(*results, workload, map);
      if (result == nullptr || !KeepsStorage(*result)) continue;
      if (const std::optional<double> measure = Measure(workload, *result)) {
        best = std::min(best, *measure);
      }
    }
  }
  return best;
}

// With 12 ns for the first map and peers at 10 ns in one table and 8 ns in the other, vs_best is
// 12 / 8 = 1.5. The reference, unlike the peers, is taken from the same table as the row.
ComparisonTable::Ratios ComparisonTable::RatiosOf(const Results& results,
                                                  const std::string& workload) const {
  Ratios ratios;
  const Result* ours = FindIn(results, workload, maps_.front());
  if (ours == nullptr) return ratios;
  const std::optional<double> measure = Measure(workload, *ours);
  if (!measure) return ratios;
  const double best_peer = BestPeer(workload);
  // Keeps out a division by zero as well as the infinity that stands for no peer.
  if (best_peer > 0 && best_peer < std::numeric_limits<double>::infinity()) {
    ratios.vs_best = *measure / best_peer;
  }
  const Result* reference = FindIn(results, workload, kReferenceName);
  if (workload != kMemoryWorkload && reference != nullptr && reference->nanoseconds > 0) {
    ratios.vs_ref = *measure / reference->nanoseconds;
  }
  return ratios;
}

void ComparisonTable::Print(const std::string& first_title) const {
  if (format_ != OutputFormat::kConsole) {
    PrintRecords(first_title);
    return;
  }
  // A table only where it has rows, and a footnote only under a table that
  // uses it.
  bool times_printed = false;
  // Set by a result of either table whose clear-all gives storage back, matching the asterisk
  // PrintTimes puts beside such times.
  bool storage_mark = false;
  for (const auto& [results, title] :
       {std::pair{&first_.results, &first_title}, std::pair{&second_.results, &second_title_}}) {
    if (!HasTimeRows(*results)) continue;
    PrintTimes(*results, *title);
    times_printed = true;
    for (const auto& [workload, row] : *results) {
      if (workload == kMemoryWorkload) continue;
      for (const auto& [map, result] : row) storage_mark = storage_mark || !KeepsStorage(result);
    }
  }
  if (storage_mark) {
    fmt::print("* its clear-all gives storage back, so it is left out of the comparison\n");
  }
  if (times_printed) {
    fmt::print(
        "vs best: IntMap over the fastest other map of either table; vs ref: over the "
        "reference\n");
  }
  PrintMemory(first_.results, first_title);
  if (!second_.results.empty()) PrintMemory(second_.results, second_title_);
  std::fflush(stdout);
}

std::vector<RunRecord> ComparisonTable::MarkedRecords(const Table& table,
                                                      const std::string& title) const {
  // Works on a copy, so the stored records stay unmarked and Print can remain const.
  std::vector<RunRecord> records = table.records;
  for (RunRecord& record : records) AddText(record, "korvid_table", title);
  for (const std::string& workload : workloads_) {
    const Result* ours = FindIn(table.results, workload, maps_.front());
    // Guards the index: results saved by a process in the console format come without records, and
    // their index 0 then points at nothing.
    if (ours == nullptr || ours->record >= records.size()) continue;
    const Ratios ratios = RatiosOf(table.results, workload);
    if (ratios.vs_best) AddNumber(records[ours->record], "vs_best", *ratios.vs_best);
    if (ratios.vs_ref) AddNumber(records[ours->record], "vs_ref", *ratios.vs_ref);
  }
  return records;
}

void ComparisonTable::PrintRecords(const std::string& first_title) const {
  std::vector<RunRecord> records = MarkedRecords(first_, first_title);
  for (RunRecord& record : MarkedRecords(second_, second_title_)) {
    records.push_back(std::move(record));
  }
  if (format_ == OutputFormat::kJson) {
    // Both tables' runs share one document, which opens with this process's context; the second
    // process's context isn't part of the saved text.
    WriteJson(stdout, json_start_, records);
  } else {
    WriteCsv(stdout, records);
  }
}

bool ComparisonTable::HasTimeRows(const Results& results) const {
  return std::any_of(workloads_.begin(), workloads_.end(), [&](const std::string& workload) {
    return workload != kMemoryWorkload && results.count(workload) != 0;
  });
}

void ComparisonTable::PrintTimes(const Results& results, const std::string& title) const {
  fmt::print(
      "\nTime per operation, {} (one operation = one whole workload; clear-all: wall time of the "
      "clear alone; others: CPU time; medians when repeated)\n",
      title);
  fmt::print("{:<16}", "workload");
  for (const std::string& map : maps_) fmt::print(" {:>26}", map);
  fmt::print(" {:>12} {:>12} {:>12}\n", kReferenceName, "vs best", "vs ref");
  for (const std::string& workload : workloads_) {
    // A row is shown as soon as one map or the reference has a result for it; the cells without
    // one get a dash.
    if (workload == kMemoryWorkload || results.count(workload) == 0) continue;
    fmt::print("{:<16}", workload);
    for (const std::string& map : maps_) {
      const Result* result = FindIn(results, workload, map);
      if (result == nullptr) {
        fmt::print(" {:>26}", "-");
        continue;
      }
      fmt::print(" {:>26}",
                 FormatNanoseconds(result->nanoseconds) + (KeepsStorage(*result) ? "  " : " *"));
    }
    const Result* reference = FindIn(results, workload, kReferenceName);
    const Ratios ratios = RatiosOf(results, workload);
    fmt::print(" {:>12}", reference ? FormatNanoseconds(reference->nanoseconds) : "-");
    fmt::print(" {:>12}", ratios.vs_best ? fmt::format("{:.2f}", *ratios.vs_best) : "-");
    fmt::print(" {:>12}\n", ratios.vs_ref ? fmt::format("{:.2f}", *ratios.vs_ref) : "-");
  }
}

void ComparisonTable::PrintMemory(const Results& results, const std::string& title) const {
  if (results.count(kMemoryWorkload) == 0) return;
  fmt::print(
      "\nBytes per entry of a 1048576-entry map built without a hint, {} (allocation counters)\n",
      title);
  fmt::print("{:<16}", "measure");
  for (const std::string& map : maps_) fmt::print(" {:>26}", map);
  fmt::print("\n");
  for (const char* counter : {"bytes_per_entry", "peak_bytes_per_entry"}) {
    // Wrapping one side in std::string compares the text; two plain character pointers would be
    // compared by address.
    fmt::print("{:<16}", counter == std::string("bytes_per_entry") ? "held" : "peak in build");
    for (const std::string& map : maps_) {
      const Result* result = FindIn(results, kMemoryWorkload, map);
      std::string cell = "-";
      // The counter is checked before at(), which would throw for a run that didn't report it.
      if (result != nullptr && result->counters.count(counter) != 0) {
        cell = fmt::format("{:.2f}", result->counters.at(counter));
      }
      fmt::print(" {:>26}", cell);
    }
    fmt::print("\n");
  }
}

}  // namespace korvid::bench
