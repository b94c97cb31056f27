#include "runner/bench/bench_phase.h"

#include <fmt/format.h>

#include <memory>
#include <utility>

#include "platform/crash_report.h"
#include "platform/processor_limit.h"
#include "platform/system_info.h"
#include "runner/bench/bench_context.h"
#include "runner/bench/bench_report.h"
#include "runner/bench/bench_run.h"
#include "runner/bench/bench_run_name.h"
#include "runner/bench/count_collection.h"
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
  bool RunBenchmark(const BenchEntry& row, bool partial) {
    trace::ScopedSpan benchmark_span(row.name, "benchmark");
    // The first run measures with the preliminary call's handle, and a
    // self-sizing benchmark does all its measuring in that call: the run's
    // span begins before it.
    trace::SpanId first_run = trace::kNoSpan;
    if (trace::On() && !partial && options_.count > 0) {
      first_run = trace::Begin(row.name + ProcessorSuffix(input_.processor_list.front()), "run");
    }
    std::unique_ptr<BenchContext> bench = NewHandle(row);
    // The preliminary call belongs to the first run, when there is one.
    if (!partial && options_.count > 0) {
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
                     std::exchange(first_run, trace::kNoSpan))) {
          passed = false;
        }
      }
    }
    return passed;
  }

 private:
  std::unique_ptr<BenchContext> NewHandle(const BenchEntry& row) const {
    BenchLogSettings log;
    if (options_.verbose()) log.verbose_out = &input_.out;
    log.full_paths = options_.fullpath;
    return std::make_unique<BenchContext>(row.name, row.function, options_.benchtime, log);
  }

  // One run on the given processor count, in the trace span run_span (or a
  // new one); bench is null for every run but the first, which then makes a
  // preliminary call of its own.
  bool RunOnce(const BenchEntry& row, std::int64_t processors, std::uint64_t repetition,
               std::unique_ptr<BenchContext> bench, trace::SpanId run_span) {
    const std::string run_name = row.name + ProcessorSuffix(processors);
    if (run_span == trace::kNoSpan) run_span = trace::Begin(run_name, "run");
    std::vector<trace::Arg> args;
    const bool passed =
        MeasureAndReport(run_name, RunTrackName(run_name, repetition, options_.count), processors,
                         row, std::move(bench), args);
    if (!passed) args.push_back({"status", std::string("FAIL")});
    trace::End(run_span, std::move(args));
    return passed;
  }

  // The body of RunOnce; on success, trace_args get the run's result.
  bool MeasureAndReport(const std::string& run_name, std::string track_name,
                        std::int64_t processors, const BenchEntry& row,
                        std::unique_ptr<BenchContext> bench, std::vector<trace::Arg>& trace_args) {
    platform::SetProcessorLimit(processors);
    const std::string name_field = FormatNameField(run_name, name_width_);
    // Quiet mode shows the name while the run is measured.
    if (!options_.verbose()) input_.out.Write(name_field);

    if (bench == nullptr) {
      bench = NewHandle(row);
      bench->set_track_name(std::move(track_name));
      ExitOnPanic(RunPreliminaryCall(*bench), *bench, run_name);
      if (bench->failed()) return ReportFailedRun(*bench, run_name);
    }
    ExitOnPanic(MeasureRun(*bench, options_.benchtime), *bench, run_name);
    if (bench->failed()) return ReportFailedRun(*bench, run_name);
    // The counts since the last zero are the measured call's.
    DumpCounts(run_name);

    const BenchResult result = bench->Result();
    trace_args = {{"iterations", result.count}, {"measured_ns", result.measured_ns}};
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

  const BenchPhaseInput& input_;
  const RunOptions& options_;
  const std::size_t name_width_;
  std::unique_ptr<VerbosePrinter> printer_;  // verbose and framed mode only
  bool header_printed_ = false;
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
  for (const Selected& s : selected) {
    if (!phase.RunBenchmark(*s.row, s.partial)) result.passed = false;
  }
  return result;
}

}  // namespace runner
