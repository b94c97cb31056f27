// The record of a test that has ended, and its text in the report: the
// status line, then the log lines the test held back. The report decides
// whether and where a record is written; this only builds the bytes.
#pragma once

#include <cstdint>
#include <string>

namespace runner {

enum class TestOutcome { kPass, kFail };

struct TestRecord {
  std::string name;
  TestOutcome outcome = TestOutcome::kPass;
  std::int64_t duration_ns = 0;  // how long the test ran
  std::string held_log;          // decorated log lines not yet printed
};

// "--- PASS: name (1.23s)\n" or "--- FAIL: ...", then the held log whole.
std::string FormatTestRecord(const TestRecord& record);

}  // namespace runner
