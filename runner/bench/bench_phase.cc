#include "runner/bench/bench_phase.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "platform/crash_report.h"
#include "platform/processor_limit.h"
#include "platform/processor_placement.h"
#include "platform/system_info.h"
#include "runner/bench/bench_context.h"
#include "runner/bench/bench_report.h"
#include "runner/bench/bench_run.h"
#include "runner/bench/bench_run_name.h"
#include "runner/bench/count_collection.h"
#include "runner/bench/state_warning.h"
#include "runner/core/exit_status.h"
#include "runner/core/trace_recorder.h"
#include "runner/select/name_matcher.h"
#include "runner/text/verbose_printer.h"

namespace runner {
namespace {

// Runs the selected benchmarks one after another and prints their report.
// E and W, the mode and the printer stay fixed for the whole phase.
class BenchPhase {
 public:
  BenchPhase(const BenchPhaseInput& input, std::size_t name_width)
      : input_(input), options_(input.options), name_width_(name_width) {
    if (options_.verbose()) {
      printer_ = std::make_unique<VerbosePrinter>(input_.out, options_.framed());
    }
  }

  // The preliminary call and, unless it failed or the pattern matched the
  // name only partially, every run. Returns whether all of them passed.
  // After the runs, the warning when their probes saw two states.
  bool RunBenchmark(const BenchEntry& row, bool partial) {
    trace::ScopedSpan benchmark_span(row.name, "benchmark");
    samples_.clear();
    const bool passed = RunPreliminaryAndRuns(row, partial);
    const std::string warning = FormatStateWarning(samples_);
    if (!warning.empty()) input_.err.Write(warning);
    benchmark_span.End({{"processor", std::int64_t{processor_}}});
    return passed;
  }

  // The processor every call and probe of the phase runs on; -1 leaves the
  // tasks to the processor limit.
  void set_processor(int processor) { processor_ = processor; }

 private:
  bool RunPreliminaryAndRuns(const BenchEntry& row, bool partial) {
    const bool has_runs = !partial && options_.count > 0;
    // The first run measures with the preliminary call's handle, and a
    // self-sizing benchmark does all its measuring in that call: the run's
    // span and its first probe come before it.
    trace::SpanId first_run = trace::kNoSpan;
    std::optional<platform::ProbeReading> first_probe;
    if (has_runs) {
      if (trace::On()) {
        first_run = trace::Begin(row.name + ProcessorSuffix(input_.processor_list.front()), "run");
      }
      first_probe = input_.probe();
    }
    std::unique_ptr<BenchContext> bench = NewHandle(row);
    // The preliminary call belongs to the first run, when there is one.
    if (has_runs) {
      bench->set_track_name(RunTrackName(row.name + ProcessorSuffix(input_.processor_list.front()),
                                         0, options_.count));
    }
    if (options_.verbose()) {
      PrintHeaderLinesOnce();
      if (options_.framed()) printer_->PrintStatus(row.name, "=== RUN   " + row.name + "\n");
      input_.out.Write(row.name + "\n");
    }
    ExitOnPanic(RunPreliminaryCall(*bench), *bench, row.name);
    if (bench->failed()) {
      trace::End(first_run, {{"status", std::string("FAIL")}});
      input_.out.Write(FormatFailureBlock(options_.framed(), row.name, bench->log()));
      return false;
    }
    if (partial) return true;
    PrintHeaderLinesOnce();

    bool passed = true;
    for (std::int64_t processors : input_.processor_list) {
      for (std::uint64_t repetition = 0; repetition < options_.count; ++repetition) {
        // The first run measures with the handle of the preliminary call above.
        if (!RunOnce(row, processors, repetition, std::move(bench),
                     std::exchange(first_run, trace::kNoSpan), std::exchange(first_probe, {}))) {
          passed = false;
        }
      }
    }
    return passed;
  }

  std::unique_ptr<BenchContext> NewHandle(const BenchEntry& row) const {
    BenchLogSettings log;
    if (options_.verbose()) log.verbose_out = &input_.out;
    log.full_paths = options_.fullpath;
    auto bench = std::make_unique<BenchContext>(row.name, row.function, options_.benchtime, log);
    bench->set_processor(processor_);
    return bench;
  }

  // One run on the given processor count, in the trace span run_span (or a
  // new one); bench is null for every run but the first, which then makes a
  // preliminary call of its own. before is the probe taken before the first
  // run's preliminary call; the other runs take theirs here.
  bool RunOnce(const BenchEntry& row, std::int64_t processors, std::uint64_t repetition,
               std::unique_ptr<BenchContext> bench, trace::SpanId run_span,
               std::optional<platform::ProbeReading> before) {
    const std::string run_name = row.name + ProcessorSuffix(processors);
    if (run_span == trace::kNoSpan) run_span = trace::Begin(run_name, "run");
    if (!before) before = input_.probe();
    std::vector<trace::Arg> args;
    const bool passed =
        MeasureAndReport(run_name, RunTrackName(run_name, repetition, options_.count), processors,
                         row, std::move(bench), *before, args);
    if (!passed) args.push_back({"status", std::string("FAIL")});
    trace::End(run_span, std::move(args));
    return passed;
  }

  // The body of RunOnce; on success, trace_args get the run's result.
  bool MeasureAndReport(const std::string& run_name, std::string track_name,
                        std::int64_t processors, const BenchEntry& row,
                        std::unique_ptr<BenchContext> bench, platform::ProbeReading before,
                        std::vector<trace::Arg>& trace_args) {
    platform::SetProcessorLimit(processors);
    const std::string name_field = FormatNameField(run_name, name_width_);
    // Quiet mode shows the name while the run is measured.
    if (!options_.verbose()) input_.out.Write(name_field);

    if (bench == nullptr) {
      bench = NewHandle(row);
      bench->set_track_name(track_name);
      ExitOnPanic(RunPreliminaryCall(*bench), *bench, run_name);
      if (bench->failed()) return ReportFailedRun(*bench, run_name);
    }
    ExitOnPanic(MeasureRun(*bench, options_.benchtime), *bench, run_name);
    if (bench->failed()) return ReportFailedRun(*bench, run_name);
    const platform::ProbeReading after = input_.probe();
    samples_.push_back(
        {std::move(track_name), after.processor, before.ns_per_load, after.ns_per_load});
    // The counts since the last zero are the measured call's.
    DumpCounts(run_name);

    const BenchResult result = bench->Result();
    trace_args = {{"iterations", result.count},
                  {"measured_ns", result.measured_ns},
                  {"processor", std::int64_t{bench->call_processor()}},
                  {"probe_before_ps", Picoseconds(before.ns_per_load)},
                  {"probe_after_ps", Picoseconds(after.ns_per_load)}};
    std::string line = options_.verbose() ? name_field : std::string();
    line += FormatResultFields(result, options_.benchmem);
    input_.out.Write(line);
    if (!bench->log().empty()) {
      input_.out.Write(FormatLogBlock(options_.framed(), run_name, bench->log()));
    }
    const std::int64_t limit_now = platform::ProcessorLimit();
    if (limit_now != processors) {
      input_.err.Write(
          fmt::format("testing: {} left the processor limit at {}\n", run_name, limit_now));
    }
    if (options_.framed()) printer_->PrintStatus("", "=== NAME  \n");
    return true;
  }

  // The header lines for this build target and processor, before the first
  // benchmark's output.
  void PrintHeaderLinesOnce() {
    if (header_printed_) return;
    header_printed_ = true;
    input_.out.Write(FormatHeaderLines(platform::TargetOs(), platform::TargetArch(),
                                       input_.import_path, platform::CpuBrandName()));
  }

  bool ReportFailedRun(const BenchContext& bench, std::string_view run_name) {
    input_.out.Write(FormatFailureBlock(options_.framed(), run_name, bench.log()));
    return false;
  }

  // A panic in a benchmark is reported like one in a test: the failure
  // block with what the benchmark logged, then the crash report.
  void ExitOnPanic(const std::optional<std::string>& panic, const BenchContext& bench,
                   std::string_view name) {
    if (!panic) return;
    input_.out.Write(FormatFailureBlock(options_.framed(), name, bench.log()));
    platform::CrashWithPanic(*panic + " [recovered, repanicked]");
  }

  static std::int64_t Picoseconds(double ns) { return std::llround(ns * 1000); }

  const BenchPhaseInput& input_;
  const RunOptions& options_;
  const std::size_t name_width_;
  std::unique_ptr<VerbosePrinter> printer_;  // verbose and framed mode only
  bool header_printed_ = false;
  int processor_ = -1;
  std::vector<SampleProbes> samples_;  // the current benchmark's runs that passed
};

// The processor the phase measures on: the one the calling thread is on,
// when every processor count of the list allows it; else the first one
// they all allow. -1 when there is none to be had.
int ChooseMeasurementProcessor(const std::vector<std::int64_t>& processor_list) {
  std::int64_t fewest = platform::ProcessorLimit();
  if (!processor_list.empty()) {
    fewest = *std::min_element(processor_list.begin(), processor_list.end());
  }
  const std::vector<int> allowed = platform::ProcessorsWithinLimit(fewest);
  const int current = platform::CurrentProcessor();
  if (std::find(allowed.begin(), allowed.end(), current) != allowed.end()) return current;
  return allowed.empty() ? -1 : allowed.front();
}

// Keeps the calling thread (the phase's own, which takes the probes) on one
// processor while it lives, and gives it back its set afterwards.
class ScopedPin {
 public:
  explicit ScopedPin(int processor) : before_(platform::AllowedProcessors()) {
    pinned_ = processor >= 0 && platform::PinCurrentThreadTo(processor);
  }
  ~ScopedPin() {
    if (pinned_) platform::SetCurrentThreadProcessors(before_);
  }
  ScopedPin(const ScopedPin&) = delete;
  ScopedPin& operator=(const ScopedPin&) = delete;
  bool pinned() const { return pinned_; }

 private:
  const std::vector<int> before_;
  bool pinned_ = false;
};

}  // namespace

BenchPhaseResult RunBenchmarkPhase(const BenchPhaseInput& input) {
  BenchPhaseResult result;
  const RunOptions& options = input.options;
  if (options.bench.empty()) return result;

  Result<NameMatcher> matcher = NameMatcher::Create(options.bench, "-test.bench", options.skip);
  if (!matcher.ok()) {
    input.err.Write(matcher.error());
    result.exit_status = kExitFail;
    return result;
  }
  struct Selected {
    const BenchEntry* row;
    bool partial;
  };
  std::vector<Selected> selected;
  std::vector<std::string_view> names;
  for (const BenchEntry& row : input.benchmarks) {
    const NameMatcher::Match match = matcher.value().FullName(row.name);
    if (!match.selected) continue;
    selected.push_back({&row, match.partial});
    names.push_back(row.name);
  }

  BenchPhase phase(input, NameColumnWidth(names, input.processor_list));
  const int processor = ChooseMeasurementProcessor(input.processor_list);
  const ScopedPin pin(processor);
  if (pin.pinned()) phase.set_processor(processor);
  for (const Selected& s : selected) {
    if (!phase.RunBenchmark(*s.row, s.partial)) result.passed = false;
  }
  return result;
}

}  // namespace runner
