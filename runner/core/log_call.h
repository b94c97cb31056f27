// LogLine and AbortTest, shared by test and benchmark contexts. Messages use
// printf-style formats ("%d", "%4d", "%s"), checked against their arguments
// by {fmt}; the call site is captured where the format is written.
#pragma once

#include <fmt/printf.h>

#include <optional>
#include <source_location>
#include <string>
#include <utility>

#include "runner/core/abort_signal.h"

namespace runner {

// A format together with the source location of the statement that wrote it.
struct FormatAt {
  // Implicit on purpose: callers write LogLine("text %d", n).
  FormatAt(const char* text,  // NOLINT(google-explicit-constructor)
           std::source_location where = std::source_location::current())
      : format(text), location(where) {}
  const char* format;
  std::source_location location;
};

class LogContext {
 public:
  virtual ~LogContext() = default;

  // Adds one formatted entry to the log; nothing else changes.
  template <typename... Args>
  void LogLine(FormatAt format, const Args&... args) {
    AddLogEntry(fmt::sprintf(format.format, args...), format.location);
  }

  // LogLine, then marks the context failed and finished and ends the
  // calling function at once. Call it only from the context's own task.
  // The signal is not a std::exception, so a test's own catch of
  // std::exception lets it through.
  template <typename... Args>
  [[noreturn]] void AbortTest(FormatAt format, const Args&... args) {
    AddLogEntry(fmt::sprintf(format.format, args...), format.location);
    FailAndFinish();
    abort_site_ = format.location;
    throw AbortSignal(format.location);
  }

  // Where AbortTest was last called, if it was since the last take. The
  // runner takes it when a function returned normally: an abort that is
  // still recorded then was swallowed by the function.
  std::optional<std::source_location> TakeAbortSite() {
    return std::exchange(abort_site_, std::nullopt);
  }

 protected:
  virtual void AddLogEntry(const std::string& message, const std::source_location& where) = 0;
  virtual void FailAndFinish() = 0;

 private:
  std::optional<std::source_location> abort_site_;
};

}  // namespace runner
