/*
 * Builds a record's report text; the held log is appended unchanged, so it must bring its own line
 * ends.
 */
#include "runner/testing/test_record.h"

#include <fmt/format.h>

#include "runner/text/format_seconds.h"

namespace runner {

std::string FormatTestRecord(const TestRecord& record) {
  const char* word = record.outcome == TestOutcome::kFail ? "FAIL" : "PASS";
  std::string text =
      fmt::format("--- {}: {} ({})\n", word, record.name, FormatDuration(record.duration_ns));
  text += record.held_log;
  return text;
}

}  // namespace runner
