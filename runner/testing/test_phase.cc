/*
 * Runs the test table in passes, up to options.count of them for each processor count. RunPass
 * gives RunTestBody a root context, and the body passed along filters the rows and runs the
 * selected ones one after another. Outcomes come back through flags on the root, which RunPass
 * merges into the shared result, and through the failure count in env.state, which failfast reads.
 */
#include "runner/testing/test_phase.h"

#include <memory>

#include "platform/processor_limit.h"
#include "runner/core/exit_status.h"
#include "runner/select/name_matcher.h"
#include "runner/testing/test_task.h"

namespace runner {
namespace {

// One pass: a fresh matcher and root context; the root runs on the calling
// task and starts each selected row on a task of its own.
std::optional<int> RunPass(const RunOptions& options, const std::vector<TestEntry>& tests,
                           const RunEnvironment& env, TextSink& err, TestPhaseResult& result) {
  Result<NameMatcher> matcher = NameMatcher::Create(options.run, "-test.run", options.skip);
  if (!matcher.ok()) {
    err.Write(matcher.error());
    return kExitFail;
  }
  std::unique_ptr<VerbosePrinter> printer;
  if (env.settings.verbose)
    printer = std::make_unique<VerbosePrinter>(*env.out, env.settings.framed);

  TestContext root("", nullptr, env, printer.get());
  RunTestBody(root, [&](TestContext& parent) {
    for (const TestEntry& row : tests) {
      const NameMatcher::Match match = matcher.value().FullName(row.name);
      if (!match.selected) continue;
      if (options.failfast && env.state->failure_count() != 0) continue;
      // The context lives in this loop iteration, which is long enough because RunTestOnOwnTask
      // waits for the task to end.
      TestContext test(match.full_name, &parent, env, printer.get());
      const TestFunction function = row.function;
      RunTestOnOwnTask(test, [function](TestContext& t) { function(t); });
    }
  });
  // Flags are only ever switched here, so a clean later pass cannot hide an earlier failure.
  if (root.failed()) result.passed = false;
  if (root.ran()) result.ran = true;
  return std::nullopt;
}

}  // namespace

TestPhaseResult RunTestPhase(const RunOptions& options, const std::vector<TestEntry>& tests,
                             const std::vector<std::int64_t>& processor_list,
                             const RunEnvironment& env, TextSink& err) {
  TestPhaseResult result;
  for (std::int64_t processors : processor_list) {
    platform::SetProcessorLimit(processors);
    for (std::uint64_t pass = 0; pass < options.count; ++pass) {
      if (options.failfast && env.state->failure_count() != 0) break;
      // If nothing has run so far, a repetition would select nothing either. The flag also carries
      // over from earlier processor counts.
      if (pass > 0 && !result.ran) break;
      if (auto status = RunPass(options, tests, env, err, result)) {
        result.exit_status = status;
        return result;
      }
    }
  }
  return result;
}

}  // namespace runner
