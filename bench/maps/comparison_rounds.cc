#include "comparison_rounds.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>

#include "platform/processor_state_probe.h"

namespace korvid::bench {
namespace {

using Run = benchmark::BenchmarkReporter::Run;

// Collects one round's runs; passes the context on to the table once, and
// in the console format prints each run's line as it comes, as progress.
class RoundCollector : public benchmark::BenchmarkReporter {
 public:
  explicit RoundCollector(ComparisonTable& table) : table_(table) {}

  bool ReportContext(const Context& context) override {
    if (context_reported_) return true;
    context_reported_ = true;
    return table_.ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    table_.PrintRunLines(runs);
    round_.insert(round_.end(), runs.begin(), runs.end());
  }

  std::vector<Run> TakeRound() { return std::exchange(round_, {}); }

 private:
  ComparisonTable& table_;
  bool context_reported_ = false;
  std::vector<Run> round_;
};

double Mean(const std::vector<double>& v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t half = v.size() / 2;
  return v.size() % 2 == 1 ? v[half] : (v[half - 1] + v[half]) / 2;
}

// The sample standard deviation, as Google Benchmark computes it.
double StdDev(const std::vector<double>& v) {
  if (v.size() < 2) return 0;
  const double mean = Mean(v);
  double squares = 0;
  for (double x : v) squares += (x - mean) * (x - mean);
  return std::sqrt(squares / static_cast<double>(v.size() - 1));
}

double Cv(const std::vector<double>& v) {
  const double mean = Mean(v);
  return v.size() < 2 || mean == 0 ? 0 : StdDev(v) / mean;
}

// The aggregates of a benchmark's rounds. Rounds size their iteration counts
// each on its own, so the statistics are of the time per iteration; each
// aggregate counts the rounds as its iterations, as Google Benchmark's do.
std::vector<Run> Aggregates(const std::vector<Run>& rounds) {
  std::vector<double> real, cpu;
  std::map<std::string, std::vector<double>> counters;
  for (const Run& run : rounds) {
    if (run.error_occurred || run.iterations == 0) continue;
    const auto iterations = static_cast<double>(run.iterations);
    real.push_back(run.real_accumulated_time / iterations);
    cpu.push_back(run.cpu_accumulated_time / iterations);
    for (const auto& [name, counter] : run.counters) counters[name].push_back(counter.value);
  }
  std::vector<Run> aggregates;
  if (real.empty()) return aggregates;
  const std::pair<const char*, double (*)(const std::vector<double>&)> statistics[] = {
      {"mean", Mean},
      {"median", [](const std::vector<double>& v) { return Median(v); }},
      {"stddev", StdDev},
      {"cv", Cv}};
  const auto count = static_cast<double>(real.size());
  for (const auto& [name, compute] : statistics) {
    Run aggregate = rounds.front();
    aggregate.run_type = Run::RT_Aggregate;
    aggregate.aggregate_name = name;
    aggregate.repetition_index = Run::no_repetition_index;
    aggregate.error_occurred = false;
    aggregate.iterations = static_cast<benchmark::IterationCount>(real.size());
    const bool relative = std::string(name) == "cv";
    aggregate.aggregate_unit = relative ? benchmark::kPercentage : benchmark::kTime;
    aggregate.real_accumulated_time = compute(real) * (relative ? 1 : count);
    aggregate.cpu_accumulated_time = compute(cpu) * (relative ? 1 : count);
    aggregate.counters.clear();
    for (const auto& [counter, values] : counters) {
      const benchmark::Counter& first = rounds.front().counters.at(counter);
      aggregate.counters[counter] = benchmark::Counter(compute(values), first.flags, first.oneK);
    }
    aggregates.push_back(std::move(aggregate));
  }
  return aggregates;
}

bool StateChanged(const platform::ProbeReading& before, const platform::ProbeReading& after) {
  const double slower = std::max(before.ns_per_load, after.ns_per_load);
  const double faster = std::min(before.ns_per_load, after.ns_per_load);
  return faster > 0 && slower / faster >= platform::kStateStepRatio;
}

// One round's runs and its probe figure: the faster of the probes before
// and after it, as for the lab's runs.
struct Round {
  std::vector<Run> runs;
  double figure = 0;
};

class RoundTaker {
 public:
  RoundTaker(const RoundsOptions& options, ComparisonTable& table, RoundsOutcome& outcome)
      : options_(options), collector_(table), outcome_(outcome) {
    // Google Benchmark complains on this stream about each workload the
    // filter leaves out; only a filter that selects nothing at all is worth
    // a word.
    collector_.SetErrorStream(&complaints_);
  }

  // Runs the workload's selected benchmarks once, again while the state
  // changed during the run (up to the retake limit). A first take of the
  // round that the test hook names reads as if the state changed.
  Round Take(const RoundWorkload& workload, int round, bool first_take, bool count_matches) {
    Round taken;
    for (int take = 0;; ++take) {
      benchmark::ClearRegisteredBenchmarks();
      workload.register_benchmarks();
      const platform::ProbeReading before = platform::ProbeProcessorState();
      const std::size_t matched = benchmark::RunSpecifiedBenchmarks(&collector_);
      const platform::ProbeReading after = platform::ProbeProcessorState();
      if (count_matches && take == 0) outcome_.matched += matched;
      taken.runs = collector_.TakeRound();
      taken.figure = std::min(before.ns_per_load, after.ns_per_load);
      const bool pretend =
          first_take && take == 0 && round == options_.pretend_state_change_in_round;
      if (taken.runs.empty() || (!pretend && !StateChanged(before, after))) return taken;
      if (take == options_.max_retakes) {
        std::fprintf(stderr,
                     "korvid_map_comparison: %s round %d kept after %d retakes: the "
                     "processor's state kept changing\n",
                     workload.name.c_str(), round, take);
        return taken;
      }
      ++outcome_.retaken;
      std::fprintf(stderr,
                   "korvid_map_comparison: %s round %d taken again: the processor's state "
                   "changed during it (probe %.2f ns, then %.2f ns)\n",
                   workload.name.c_str(), round, before.ns_per_load, after.ns_per_load);
    }
  }

  std::string FirstComplaint() const {
    const std::string text = complaints_.str();
    return text.substr(0, text.find('\n') + 1);
  }

 private:
  const RoundsOptions& options_;
  RoundCollector collector_;
  RoundsOutcome& outcome_;
  std::ostringstream complaints_;
};

// Hands a workload's rounds to the table, benchmark by benchmark in the
// order they ran in (registration order), each with its aggregates.
void AddToTable(std::vector<Round>& rounds, ComparisonTable& table) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<Run>> runs_of;
  for (Round& round : rounds) {
    for (Run& run : round.runs) {
      const std::string name = run.benchmark_name();
      if (runs_of.count(name) == 0) order.push_back(name);
      runs_of[name].push_back(std::move(run));
    }
  }
  for (const std::string& name : order) {
    std::vector<Run>& series = runs_of[name];
    if (rounds.size() > 1) {
      for (std::size_t i = 0; i < series.size(); ++i) {
        series[i].repetitions = static_cast<std::int64_t>(rounds.size());
        series[i].repetition_index = static_cast<std::int64_t>(i);
      }
      std::vector<Run> aggregates = Aggregates(series);
      series.insert(series.end(), aggregates.begin(), aggregates.end());
    }
    table.AddRuns(series);
  }
}

}  // namespace

RoundsOutcome RunInRounds(const std::vector<RoundWorkload>& workloads, const RoundsOptions& options,
                          ComparisonTable& table) {
  RoundsOutcome outcome;
  RoundTaker taker(options, table, outcome);
  const int count = std::max(options.rounds, 1);
  for (const RoundWorkload& workload : workloads) {
    std::vector<Round> rounds;
    for (int round = 1; round <= count; ++round) {
      Round taken = taker.Take(workload, round, true, round == 1);
      // Listing mode, or nothing selected: no runs, and no more rounds.
      if (taken.runs.empty()) break;
      rounds.push_back(std::move(taken));
    }
    // Rounds taken in the other state than the rest are taken again, so that
    // the medians of every map come from rounds of one state.
    for (int pass = 0; pass < options.max_retakes; ++pass) {
      std::vector<double> figures;
      for (const Round& round : rounds) figures.push_back(round.figure);
      const std::vector<std::size_t> other = platform::SamplesInOtherState(figures);
      if (other.empty()) break;
      for (std::size_t index : other) {
        std::fprintf(stderr,
                     "korvid_map_comparison: %s round %zu taken again: the processor was in "
                     "another state than in the other rounds (probe %.2f ns)\n",
                     workload.name.c_str(), index + 1, rounds[index].figure);
        ++outcome.retaken;
        Round again = taker.Take(workload, static_cast<int>(index + 1), false, false);
        if (!again.runs.empty()) rounds[index] = std::move(again);
      }
    }
    AddToTable(rounds, table);
  }
  if (outcome.matched == 0) outcome.error_text = taker.FirstComplaint();
  return outcome;
}

}  // namespace korvid::bench
