#include "runner/run_sequence.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/crash_report.h"
#include "platform/processor_limit.h"
#include "platform/task_stacks.h"
#include "platform/terminate_report.h"
#include "runner/alarm.h"
#include "runner/bench/bench_phase.h"
#include "runner/cli/parse_options.h"
#include "runner/cli/post_parse_checks.h"
#include "runner/core/exit_status.h"
#include "runner/exit_guard.h"
#include "runner/profiling/output_clash.h"
#include "runner/profiling/profile_session.h"
#include "runner/select/name_matcher.h"
#include "runner/testing/report_settings.h"
#include "runner/testing/run_state.h"
#include "runner/testing/test_context.h"
#include "runner/testing/test_phase.h"
#include "runner/text/frame.h"
#include "runner/text/text_sink.h"

namespace runner {
namespace {

std::int64_t UnixNanosNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void WriteEndLine(TextSink& out, bool framed, std::string_view word) {
  out.Write(Frame(framed, std::string(word) + "\n"));
}

}  // namespace

TestRunner::TestRunner(std::vector<TestEntry> tests, std::vector<BenchEntry> benchmarks,
                       std::vector<FuzzTarget> fuzz_targets, std::vector<Example> examples,
                       std::string import_path)
    : tests_(std::move(tests)),
      benchmarks_(std::move(benchmarks)),
      fuzz_targets_(std::move(fuzz_targets)),
      examples_(std::move(examples)),
      import_path_(std::move(import_path)) {}

int TestRunner::Run(int argc, char** argv) {
  platform::InstallTerminateReport();
  // The alarm's crash report shows this thread's stack beside the tasks'.
  const platform::TaskStackRegistration main_task(nullptr);
  const std::string program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  FdSink stdout_sink(STDOUT_FILENO);
  FdSink stderr_sink(STDERR_FILENO);
  const int limit_at_start = platform::ProcessorLimitAtStart();

  ParseOutcome parsed = ParseOptions(args, program_name, limit_at_start);
  if (!parsed.options) {
    stderr_sink.Write(parsed.error_text);
    return parsed.exit_status;
  }
  const RunOptions& options = *parsed.options;
  // Framed mode: the runner's messages for the error stream go to standard
  // output from here on, so a machine reader sees them in order.
  TextSink& err = options.framed() ? static_cast<TextSink&>(stdout_sink) : stderr_sink;

  std::vector<std::int64_t> processor_list;
  if (auto status = RunPostParseChecks(
          options, Tables{tests_, benchmarks_, fuzz_targets_, examples_}, stdout_sink, err,
          program_name, limit_at_start, UnixNanosNow(), &processor_list)) {
    return *status;
  }
  if (const std::optional<std::string> clash = FindOutputClash(options)) {
    err.Write(*clash);
    return kExitUsage;
  }
  if (options.paniconexit0) ArmExitGuard();
  ProfileSession profiles(options, std::filesystem::path(program_name).filename().string());

  // The after-run work: the profiles, then the exit-0 guard stands down so
  // that the entry can end the process with status 0. A profile that cannot
  // be written turns a passed run into status 2, never into a silent pass.
  // Its message goes to standard error in every mode: it comes after the end
  // line (or beside the alarm's crash report), where a reader of the framed
  // report has stopped reading.
  auto after_run = [&](int status) {
    if (!profiles.Finish(stderr_sink) && status == kExitPass) status = kExitUsage;
    DisarmExitGuard();
    return status;
  };
  if (options.fuzzworker) return after_run(kExitPass);

  RunState state;
  RunEnvironment env;
  env.settings = ReportSettings{options.verbose(), options.framed(), options.fullpath};
  env.out = &stdout_sink;
  env.state = &state;

  // When the alarm goes off it does the after-run work on its own task
  // before the crash report; Finish makes sure it is done only once.
  Alarm alarm(state, [&] {
    profiles.Finish(stderr_sink);
    DisarmExitGuard();
  });
  if (options.timeout_ns > 0) alarm.Arm(options.timeout_ns);
  const TestPhaseResult tests = RunTestPhase(options, tests_, processor_list, env, err);
  if (tests.exit_status) return after_run(*tests.exit_status);
  // The examples' matcher checks -test.run once more: with -test.count=0 no
  // pass has compiled it.
  if (Result<NameMatcher> m = NameMatcher::Create(options.run, "-test.run", options.skip);
      !m.ok()) {
    err.Write(m.error());
    return after_run(kExitFail);
  }
  alarm.Stop();

  if (!tests.ran && options.bench.empty() && options.fuzz.empty()) {
    err.Write("testing: warning: no tests to run\n");
  }
  bool failed = !tests.passed;
  if (!failed) {
    const BenchPhaseResult bench = RunBenchmarkPhase(BenchPhaseInput{
        options, benchmarks_, processor_list, import_path_, stdout_sink, err, probe_});
    if (bench.exit_status) return after_run(*bench.exit_status);
    failed = !bench.passed;
  }
  if (failed) {
    WriteEndLine(stdout_sink, options.framed(), "FAIL");
    return after_run(kExitFail);
  }
  WriteEndLine(stdout_sink, options.framed(), "PASS");
  return after_run(kExitPass);
}

}  // namespace runner
