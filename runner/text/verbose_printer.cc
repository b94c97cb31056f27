/*
 * Both methods hold mutex_ while they update last_name_ and write, so a name line and the output
 * it announces stay together across threads.
 */
#include "runner/text/verbose_printer.h"

#include "runner/text/frame.h"

namespace runner {

void VerbosePrinter::PrintStatus(std::string_view name, std::string_view text) {
  std::lock_guard lock(mutex_);
  last_name_ = name;
  out_.Write(Frame(framed_, text));
}

void VerbosePrinter::PrintOutput(std::string_view name, std::string_view text) {
  std::lock_guard lock(mutex_);
  // With no earlier name, the output goes out without a name line.
  if (last_name_.empty()) {
    last_name_ = name;
  } else if (last_name_ != name) {
    out_.Write(Frame(framed_, "=== NAME  " + std::string(name) + "\n"));
    last_name_ = name;
  }
  out_.Write(text);
}

}  // namespace runner
