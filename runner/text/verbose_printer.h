// VerbosePrinter: prints the lines of verbose and framed mode, remembering
// which test its last line was about so that output of another test gets a
// name line first.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "runner/text/text_sink.h"

namespace runner {

class VerbosePrinter {
 public:
  VerbosePrinter(TextSink& out, bool framed) : out_(out), framed_(framed) {}

  // A start, status or name line: in framed mode behind the marker byte.
  void PrintStatus(std::string_view name, std::string_view text);

  // A log line of a test: never framed; preceded by a name line when the
  // previous line was about another test.
  void PrintOutput(std::string_view name, std::string_view text);

 private:
  TextSink& out_;
  const bool framed_;
  std::mutex mutex_;
  std::string last_name_;
};

}  // namespace runner
