#include "runner/testing/test_context.h"

#include "platform/crash_report.h"
#include "runner/text/log_entry.h"

namespace runner {

void TestContext::Fail() {
  if (parent_ != nullptr) parent_->Fail();
  if (done()) {
    platform::CrashWithPanic("a test was marked failed after it had been reported: " + name_);
  }
  failed_.store(true, std::memory_order_release);
}

void TestContext::MarkRanUpwards() {
  for (TestContext* c = this; c != nullptr; c = c->parent_)
    c->ran_.store(true, std::memory_order_release);
}

void TestContext::AddLogEntry(const std::string& message, const std::source_location& where) {
  // An entry for a test that has already been reported goes to the nearest
  // ancestor that has not; with none left it is a misuse.
  TestContext* target = this;
  while (target != nullptr && target->done()) target = target->parent();
  if (target == nullptr) {
    platform::CrashWithPanic("log line after the test had been reported: " + name_);
  }
  const std::string lines =
      DecorateLogEntry(message, CallSitePrefix(where, target->env().settings.full_paths));
  if (target->printer() != nullptr) {
    target->printer()->PrintOutput(target->name(), lines);
  } else {
    target->output_buffer() += lines;
  }
}

void TestContext::FailAndFinish() {
  Fail();
  MarkFinished();
}

}  // namespace runner
