#include "runner/testing/test_report.h"

#include <string>

#include "platform/crash_report.h"
#include "runner/text/format_seconds.h"

namespace runner {
namespace {

std::int64_t NanosSince(MonoClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(MonoClock::now() - start).count();
}

// The status line with the held-back log lines behind it, as one write.
void PrintStatusLine(TestContext& test, std::string_view word) {
  std::string text = "--- ";
  text += word;
  text += ": ";
  text += test.name();
  text += " (";
  text += FormatDuration(test.duration_ns());
  text += ")\n";
  text += test.output_buffer();
  test.output_buffer().clear();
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
  if (test.failed()) {
    PrintStatusLine(test, "FAIL");
  } else if (test.printer() != nullptr) {
    PrintStatusLine(test, test.skipped() ? "SKIP" : "PASS");
  } else {
    test.output_buffer().clear();  // a passing test prints nothing in quiet mode
  }
}

void AnnounceParent(TestContext& test) {
  if (test.printer() == nullptr || !test.env().settings.framed || test.parent() == nullptr) return;
  const std::string& parent_name = test.parent()->name();
  test.printer()->PrintStatus(parent_name, "=== NAME  " + parent_name + "\n");
}

void ReportPanic(TestContext& test, std::string_view panic_text) {
  test.Fail();
  test.AddDuration(NanosSince(test.start()));
  PrintStatusLine(test, "FAIL");
  platform::CrashWithPanic(std::string(panic_text) + " [recovered, repanicked]");
}

}  // namespace runner
