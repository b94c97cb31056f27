// The test report: start lines, status lines and name lines in
// quiet, verbose and framed mode, and the report of a panicking test.
#pragma once

#include <string_view>

#include "runner/testing/test_context.h"

namespace runner {

// Before a selected test's task starts: its start line (verbose, framed).
void AnnounceTest(TestContext& test);

// After the test has ended: its record, the status line and the held-back
// log lines (quiet mode: only for a failed test). A root context prints
// nothing.
void ReportTest(TestContext& test);

// After the parent has been told that the test ended: the name line of the
// parent (framed mode only).
void AnnounceParent(TestContext& test);

// A panic escaped the test function: marks it failed, writes its status
// line and held-back log lines, then the crash report; ends the process.
[[noreturn]] void ReportPanic(TestContext& test, std::string_view panic_text);

}  // namespace runner
