#include "runner/testing/test_report.h"

#include <string>

#include "platform/crash_report.h"
#include "runner/testing/test_record.h"

namespace runner {
namespace {

std::int64_t NanosSince(MonoClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(MonoClock::now() - start).count();
}

// The record of an ended test; its held log lines move into the record.
TestRecord TakeRecord(TestContext& test) {
  TestRecord record{test.name(), test.failed() ? TestOutcome::kFail : TestOutcome::kPass,
                    test.duration_ns(), std::move(test.output_buffer())};
  test.output_buffer().clear();
  return record;
}

// The record's text as one write: through the printer in verbose and
// framed mode, straight to standard output in quiet mode.
void WriteRecord(TestContext& test, const TestRecord& record) {
  const std::string text = FormatTestRecord(record);
  if (test.printer() != nullptr) {
    test.printer()->PrintStatus(test.name(), text);
  } else {
    test.env().out->Write(text);
  }
}

}  // namespace

void AnnounceTest(TestContext& test) {
  if (test.printer() == nullptr) return;
  test.printer()->PrintStatus(test.name(), "=== RUN   " + test.name() + "\n");
}

void ReportTest(TestContext& test) {
  if (test.is_root()) return;
  const TestRecord record = TakeRecord(test);
  // A passing test prints nothing in quiet mode.
  if (record.outcome == TestOutcome::kPass && test.printer() == nullptr) return;
  WriteRecord(test, record);
}

void AnnounceParent(TestContext& test) {
  if (test.printer() == nullptr || !test.env().settings.framed || test.parent() == nullptr) return;
  const std::string& parent_name = test.parent()->name();
  test.printer()->PrintStatus(parent_name, "=== NAME  " + parent_name + "\n");
}

void ReportPanic(TestContext& test, std::string_view panic_text) {
  test.Fail();
  test.AddDuration(NanosSince(test.start()));
  WriteRecord(test, TakeRecord(test));
  platform::CrashWithPanic(std::string(panic_text) + " [recovered, repanicked]");
}

}  // namespace runner
