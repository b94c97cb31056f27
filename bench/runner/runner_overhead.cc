// The runner's own cost beside Google Benchmark's, in one process: an empty
// self-sizing loop, and a loop that only pauses and resumes the clock. For
// each, the measured time per iteration (what a report prints) and the wall
// time per iteration (the whole sized call, clock and statistics reads
// included), as the median of several rounds run alternately.
//
// Usage: runner_overhead [rounds] [seconds per measurement]   (5 and 1)
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "runner/bench/bench_context.h"
#include "runner/bench/bench_run.h"

namespace {

using WallClock = std::chrono::steady_clock;

struct Sample {
  double measured_ns = 0;  // per iteration
  double wall_ns = 0;      // per iteration
};

double NanosSince(WallClock::time_point start) {
  return std::chrono::duration<double, std::nano>(WallClock::now() - start).count();
}

// --- The runner's loops.

void KorvidEmptyLoop(runner::BenchContext& b) {
  while (b.KeepRunning()) {
  }
}

void KorvidPauseResume(runner::BenchContext& b) {
  while (b.KeepRunning()) {
    b.PauseClock();
    b.ResumeClock();
  }
}

// One run as the phase makes it for a self-sizing benchmark: the
// preliminary call on its own task is the whole measurement.
Sample MeasureKorvid(runner::BenchFunction function, double seconds) {
  const auto goal = static_cast<std::int64_t>(seconds * 1e9);
  runner::BenchContext bench("overhead", function, runner::DurationOrCount{goal, 0}, {});
  const WallClock::time_point start = WallClock::now();
  if (runner::RunPreliminaryCall(bench) || bench.failed()) {
    fmt::print(stderr, "the runner's loop failed:\n{}", bench.log());
    std::exit(1);
  }
  const double wall = NanosSince(start);
  const runner::BenchResult result = bench.Result();
  const auto count = static_cast<double>(result.count);
  return {static_cast<double>(result.measured_ns) / count, wall / count};
}

// --- Google Benchmark's loops. The wall time of the sized call that is
// reported travels in a counter.

void GbenchEmptyLoop(benchmark::State& state) {
  const WallClock::time_point start = WallClock::now();
  for (auto _ : state) {
  }
  state.counters["wall_ns"] = NanosSince(start) / static_cast<double>(state.iterations());
}

// The same loop through State::KeepRunning, the form that matches ours: its
// counter lives in the State object too, not in a register of the caller.
void GbenchKeepRunningLoop(benchmark::State& state) {
  const WallClock::time_point start = WallClock::now();
  while (state.KeepRunning()) {
  }
  state.counters["wall_ns"] = NanosSince(start) / static_cast<double>(state.iterations());
}

void GbenchPauseResume(benchmark::State& state) {
  const WallClock::time_point start = WallClock::now();
  for (auto _ : state) {
    state.PauseTiming();
    state.ResumeTiming();
  }
  state.counters["wall_ns"] = NanosSince(start) / static_cast<double>(state.iterations());
}

// Keeps the last reported run of each benchmark instead of printing it.
class CaptureReporter final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const auto iterations = static_cast<double>(run.iterations);
      // The name carries suffixes such as "/min_time:1.000" after the base.
      const std::string name = run.benchmark_name();
      last_[name.substr(0, name.find('/'))] =
          Sample{run.real_accumulated_time * 1e9 / iterations, run.counters.at("wall_ns").value};
    }
  }
  Sample Take(const std::string& name) { return last_.at(name); }

 private:
  std::map<std::string, Sample> last_;
};

Sample MeasureGbench(CaptureReporter& reporter, const std::string& name) {
  if (benchmark::RunSpecifiedBenchmarks(&reporter, "^" + name + "(/|$)") != 1) {
    fmt::print(stderr, "Google Benchmark did not run {}\n", name);
    std::exit(1);
  }
  return reporter.Take(name);
}

struct Medians {
  double measured, measured_min, measured_max, wall;
};

Medians Summarize(std::vector<Sample> samples) {
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t mid = v.size() / 2;
    return v.size() % 2 == 1 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
  };
  std::vector<double> measured, wall;
  for (const Sample& s : samples) {
    measured.push_back(s.measured_ns);
    wall.push_back(s.wall_ns);
  }
  const auto [lo, hi] = std::minmax_element(measured.begin(), measured.end());
  return {median(measured), *lo, *hi, median(wall)};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const double seconds = argc > 2 ? std::max(0.01, std::atof(argv[2])) : 1.0;

  benchmark::RegisterBenchmark("gbench_empty", GbenchEmptyLoop)->MinTime(seconds);
  benchmark::RegisterBenchmark("gbench_keep_running", GbenchKeepRunningLoop)->MinTime(seconds);
  benchmark::RegisterBenchmark("gbench_pause_resume", GbenchPauseResume)->MinTime(seconds);
  CaptureReporter reporter;

  struct Row {
    const char* loop;
    const char* runner;
    std::vector<Sample> samples;
  };
  std::vector<Row> rows = {{"empty loop", "korvid while (b.KeepRunning())", {}},
                           {"empty loop", "gbench for (auto _ : state)", {}},
                           {"empty loop", "gbench while (state.KeepRunning())", {}},
                           {"pause+resume", "korvid PauseClock/ResumeClock", {}},
                           {"pause+resume", "gbench PauseTiming/ResumeTiming", {}}};
  // Alternating the loops within each round spreads slow phases of the
  // machine over all of them.
  for (int round = 0; round < rounds; ++round) {
    rows[0].samples.push_back(MeasureKorvid(KorvidEmptyLoop, seconds));
    rows[1].samples.push_back(MeasureGbench(reporter, "gbench_empty"));
    rows[2].samples.push_back(MeasureGbench(reporter, "gbench_keep_running"));
    rows[3].samples.push_back(MeasureKorvid(KorvidPauseResume, seconds));
    rows[4].samples.push_back(MeasureGbench(reporter, "gbench_pause_resume"));
  }

  fmt::print("{} rounds, {} s per measurement; ns per iteration, median (measured min..max)\n",
             rounds, seconds);
  fmt::print("{:<14}{:<36}{:>10}{:>22}{:>10}\n", "loop", "runner and form", "measured",
             "measured range", "wall");
  for (const Row& row : rows) {
    const Medians m = Summarize(row.samples);
    fmt::print("{:<14}{:<36}{:>10.3f}{:>22}{:>10.3f}\n", row.loop, row.runner, m.measured,
               fmt::format("{:.3f}..{:.3f}", m.measured_min, m.measured_max), m.wall);
  }
  return 0;
}
