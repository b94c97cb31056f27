#include "runner/testing/test_context.h"

#include "platform/crash_report.h"
#include "runner/testing/test_report.h"

namespace runner {

void TestContext::Fail() {
  if (parent_ != nullptr) parent_->Fail();
  if (done()) {
    platform::CrashWithPanic("a test was marked failed after it had been reported: " + name_);
  }
  failed_.store(true, std::memory_order_release);
}

void TestContext::MarkRanUpwards() {
  for (TestContext* c = this; c != nullptr; c = c->parent_) c->ran_.store(true, std::memory_order_release);
}

void TestContext::AddLogEntry(const std::string& message, const std::source_location& where) {
  WriteLogEntry(*this, message, where);
}

void TestContext::FailAndFinish() {
  Fail();
  MarkFinished();
}

}  // namespace runner
