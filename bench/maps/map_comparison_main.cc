// Runs the lab's map workloads side by side on IntMap and four other maps,
// with a machine-limit reference for each timed workload; then runs them all
// again in a child process in which glibc backs the heap with huge pages, and
// prints both comparison tables (comparison_table.h). With
// --benchmark_format=json or csv it prints the runs of both processes in that
// format instead, and nothing else on standard output.
//
// Both processes stay on the processor the program started on, and run the
// maps in rounds (comparison_rounds.h): --benchmark_repetitions=N is N
// rounds, each workload's maps taking turns, and a round during which the
// processor's state changed is taken again.
//
// Flags of its own, besides Google Benchmark's:
//   --korvid_second_run=false    skip the child run and its table
//   --korvid_results=PATH        (the child's) save the results to PATH, print no table
//   --korvid_pretend_state_change=N  (for tests) round N of every workload
//                                reads as if the processor's state changed
//                                during its first take
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "comparison_rounds.h"
#include "comparison_table.h"
#include "map_adapters.h"
#include "map_workloads.h"
#include "platform/processor_placement.h"
#include "second_run.h"

namespace korvid::bench {
namespace {

constexpr benchmark::IterationCount kClearIterations = 400;

enum class Workload {
  kClearAll,
  kClearRefill,
  kBuildNoHint100k,
  kBuildHint100k,
  kLookup,
  kBuildNoHint1M,
  kMemory
};

// A build of n entries from empty, with or without a size hint of n.
template <class Adapter>
void RegisterBuild(const std::string& row, std::int64_t n, bool hint, benchmark::TimeUnit unit) {
  benchmark::RegisterBenchmark(row.c_str(), [n, hint](benchmark::State& state) {
    Build<Adapter>(state, n, hint);
  })->Unit(unit);
}

template <class Adapter>
void Register(Workload workload) {
  const std::string name = Adapter::kName;
  switch (workload) {
    case Workload::kClearAll:
      // Manual time counts only the clears, so the iteration count is fixed:
      // sized by that time alone, the untimed refills would run for minutes.
      benchmark::RegisterBenchmark(("ClearAll/" + name).c_str(), ClearAll<Adapter>)
          ->UseManualTime()
          ->Iterations(kClearIterations);
      break;
    case Workload::kClearRefill:
      benchmark::RegisterBenchmark(("ClearRefill100k/" + name).c_str(), ClearRefill<Adapter>)
          ->Unit(benchmark::kMicrosecond);
      break;
    case Workload::kBuildNoHint100k:
      RegisterBuild<Adapter>("BuildNoHint100k/" + name, kClearN, false, benchmark::kMicrosecond);
      break;
    case Workload::kBuildHint100k:
      RegisterBuild<Adapter>("BuildHint100k/" + name, kClearN, true, benchmark::kMicrosecond);
      break;
    case Workload::kLookup:
      benchmark::RegisterBenchmark(("Lookup1000/" + name).c_str(), Lookup<Adapter>);
      break;
    case Workload::kBuildNoHint1M:
      RegisterBuild<Adapter>("BuildNoHint1M/" + name, kBigN, false, benchmark::kMillisecond);
      break;
    case Workload::kMemory:
      benchmark::RegisterBenchmark(("Memory1M/" + name).c_str(), Memory<Adapter>)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
      break;
  }
}

void RegisterReference(Workload workload) {
  const std::string suffix = std::string("/") + kReferenceName;
  switch (workload) {
    case Workload::kClearAll:
      benchmark::RegisterBenchmark(("ClearAll" + suffix).c_str(), ClearAllReference)
          ->UseManualTime()
          ->Iterations(kClearIterations);
      break;
    case Workload::kBuildNoHint100k:
      benchmark::RegisterBenchmark(("BuildNoHint100k" + suffix).c_str(),
                                   [](benchmark::State& state) { BuildReference(state, kClearN); })
          ->Unit(benchmark::kMicrosecond);
      break;
    case Workload::kBuildHint100k:
      benchmark::RegisterBenchmark(("BuildHint100k" + suffix).c_str(), [](benchmark::State& state) {
        BuildReference(state, kClearN);
      })->Unit(benchmark::kMicrosecond);
      break;
    case Workload::kLookup:
      benchmark::RegisterBenchmark(("Lookup1000" + suffix).c_str(), LookupReference);
      break;
    case Workload::kBuildNoHint1M:
      benchmark::RegisterBenchmark(("BuildNoHint1M" + suffix).c_str(), [](benchmark::State& state) {
        BuildReference(state, kBigN);
      })->Unit(benchmark::kMillisecond);
      break;
    case Workload::kClearRefill:
    case Workload::kMemory:
      break;
  }
}

// Workload by workload, every map in turn and then the reference, so that
// the runs compared in a row run close together in time on a machine whose
// load changes; the rounds (comparison_rounds.h) run one workload at a time.
std::vector<RoundWorkload> Workloads() {
  const std::pair<Workload, const char*> rows[] = {{Workload::kClearAll, "ClearAll"},
                                                   {Workload::kClearRefill, "ClearRefill100k"},
                                                   {Workload::kBuildNoHint100k, "BuildNoHint100k"},
                                                   {Workload::kBuildHint100k, "BuildHint100k"},
                                                   {Workload::kLookup, "Lookup1000"},
                                                   {Workload::kBuildNoHint1M, "BuildNoHint1M"},
                                                   {Workload::kMemory, "Memory1M"}};
  std::vector<RoundWorkload> workloads;
  for (const auto& [workload, name] : rows) {
    workloads.push_back({name, [workload = workload] {
                           Register<IntMapAdapter>(workload);
                           Register<AbslAdapter>(workload);
                           Register<BoostAdapter>(workload);
                           Register<DenseAdapter>(workload);
                           Register<StdAdapter>(workload);
                           RegisterReference(workload);
                         }});
  }
  return workloads;
}

// The value of the last `flag` (written with its "="), or `fallback`.
std::string LastValue(const std::vector<std::string>& args, const std::string& flag,
                      std::string fallback) {
  for (const std::string& arg : args) {
    if (arg.rfind(flag, 0) == 0) fallback = arg.substr(flag.size());
  }
  return fallback;
}

// Google Benchmark answers a format it does not know with its usage listing
// and status 0, which a script cannot tell from a run. Checked first, so
// that a wrong name gets a message and a failing status instead.
std::optional<std::string> UnknownFormat(const std::vector<std::string>& args) {
  for (const std::string flag : {"--benchmark_format=", "--benchmark_out_format="}) {
    const std::string name = LastValue(args, flag, "console");
    if (!FormatNamed(name)) {
      return fmt::format(
          "korvid_map_comparison: unknown format in {}{}: use console, json or csv\n", flag, name);
    }
  }
  return std::nullopt;
}

// Google Benchmark applies --benchmark_color only to its own reporter, so
// the table reporter reads it too: colour on a terminal, unless told.
benchmark::ConsoleReporter::OutputOptions ConsoleOptions(const std::vector<std::string>& args) {
  const std::string colour = LastValue(args, "--benchmark_color=", "auto");
  const bool on = colour == "true" || colour == "yes" || colour == "1" || colour == "always" ||
                  (colour == "auto" && isatty(STDOUT_FILENO) == 1);
  return on ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular;
}

}  // namespace
}  // namespace korvid::bench

int main(int argc, char** argv) {
  using namespace korvid::bench;
  const std::string kResultsFlag = "--korvid_results=";
  const std::string kNoSecondRun = "--korvid_second_run=false";
  const std::string kPretendFlag = "--korvid_pretend_state_change=";
  const std::string kRepetitionsFlag = "--benchmark_repetitions=";
  // One processor for the whole run, and for the child run, which inherits
  // it: a map measured on one processor and its peer on the other can meet
  // them in different states.
  platform::PinCurrentThreadTo(platform::CurrentProcessor());
  std::string results_path;
  bool second_run = true;
  RoundsOptions rounds;
  std::vector<std::string> child_args;
  std::vector<char*> benchmark_args;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i > 0 && arg.rfind(kResultsFlag, 0) == 0) {
      results_path = arg.substr(kResultsFlag.size());
    } else if (i > 0 && arg == kNoSecondRun) {
      second_run = false;
    } else if (i > 0 && arg.rfind(kPretendFlag, 0) == 0) {
      rounds.pretend_state_change_in_round = std::atoi(arg.c_str() + kPretendFlag.size());
    } else if (i > 0 && arg.rfind(kRepetitionsFlag, 0) == 0) {
      // The rounds take the place of Google Benchmark's repetitions.
      rounds.rounds = std::atoi(arg.c_str() + kRepetitionsFlag.size());
      child_args.push_back(arg);
    } else {
      child_args.push_back(arg);
      benchmark_args.push_back(argv[i]);
    }
  }
  if (const std::optional<std::string> message = UnknownFormat(child_args)) {
    std::fputs(message->c_str(), stderr);
    return 1;
  }
  int benchmark_argc = static_cast<int>(benchmark_args.size());
  benchmark::Initialize(&benchmark_argc, benchmark_args.data());
  if (benchmark::ReportUnrecognizedArguments(benchmark_argc, benchmark_args.data())) return 1;
  const OutputFormat format = *FormatNamed(LastValue(child_args, "--benchmark_format=", "console"));
  ComparisonTable table({IntMapAdapter::kName, AbslAdapter::kName, BoostAdapter::kName,
                         DenseAdapter::kName, StdAdapter::kName},
                        {"ClearAll", "ClearRefill100k", "BuildNoHint100k", "BuildHint100k",
                         "Lookup1000", "BuildNoHint1M", "Memory1M"},
                        format, ConsoleOptions(child_args));
  const RoundsOutcome outcome = RunInRounds(Workloads(), rounds, table);
  benchmark::Shutdown();
  // A filter that matched nothing: Google Benchmark's one line, and nothing
  // to run again or to tabulate, which the status says.
  if (outcome.matched == 0) {
    std::fputs(outcome.error_text.c_str(), stderr);
    return 1;
  }
  if (!results_path.empty()) return table.Save(results_path) ? 0 : 1;
  // Listing mode (--benchmark_list_tests) has printed the names.
  if (!table.has_runs()) return 0;

  if (second_run) {
    char path[] = "/tmp/korvid_map_comparison.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
      std::perror("korvid_map_comparison: temporary file");
      return 1;
    }
    close(fd);
    if (format == OutputFormat::kConsole) {
      fmt::print("\nThe same runs in a child process with {}:\n", kGlibcHugePages);
      std::fflush(stdout);
    }
    child_args.push_back(kResultsFlag + path);
    const bool ran = RunSelfWithTunable(child_args, kGlibcHugePages) &&
                     table.LoadSecond(path, fmt::format("every map with {}", kGlibcHugePages));
    std::remove(path);
    if (!ran) {
      std::fprintf(stderr, "korvid_map_comparison: the run with %s failed\n", kGlibcHugePages);
      return 1;
    }
  }
  table.Print("as it stands");
  return 0;
}
