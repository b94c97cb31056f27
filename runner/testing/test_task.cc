#include "runner/testing/test_task.h"

#include <optional>
#include <string>

#include "runner/core/panic_text.h"
#include "runner/core/task_launcher.h"
#include "runner/core/trace_recorder.h"
#include "runner/testing/test_report.h"

namespace runner {

void RunTestBody(TestContext& test, const std::function<void(TestContext&)>& body) {
  // The root context's run is the pass itself, which needs no span.
  std::optional<trace::ScopedSpan> span;
  if (!test.is_root()) span.emplace(test.name(), "test");
  test.set_start(MonoClock::now());
  std::optional<std::string> panic;
  try {
    const AbortScope scope;
    body(test);
    // Still recorded after a normal return: the test swallowed its abort in
    // a way that could not end it. It has already been marked failed.
    if (const auto site = test.TakeAbortSite())
      test.LogLine(FormatAt(kAbortSwallowedReturned, *site));
    test.MarkFinished();
  } catch (AbortSignal& signal) {
    // AbortTest has already marked the test failed and finished.
    signal.MarkDelivered();
    test.TakeAbortSite();
    if (signal.swallowed()) test.LogLine(FormatAt(kAbortSwallowed, signal.where()));
  } catch (...) {
    panic = PanicText(std::current_exception());
  }
  if (test.failed()) test.env().state->CountFailure();
  if (panic) ReportPanic(test, *panic);

  test.AddDuration(
      std::chrono::duration_cast<std::chrono::nanoseconds>(MonoClock::now() - test.start())
          .count());
  ReportTest(test);
  if (span) span->End({{"status", test.failed() ? std::string("FAIL") : std::string("PASS")}});
  test.MarkDone();
  if (!test.is_root()) test.MarkRanUpwards();
}

void RunTestOnOwnTask(TestContext& test, const std::function<void(TestContext&)>& body) {
  AnnounceTest(test);
  RunState& state = *test.env().state;
  // Entered and left on the task itself, so that a test the alarm names as
  // running always has a task that can show its stack.
  RunOnOwnTask(test.name(), [&] {
    state.EnterRunning(test.name(), MonoClock::now());
    RunTestBody(test, body);
    state.LeaveRunning(test.name());
  });
  AnnounceParent(test);
}

}  // namespace runner
