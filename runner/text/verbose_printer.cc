#include "runner/text/verbose_printer.h"

#include "runner/testing/report_settings.h"

namespace runner {

void VerbosePrinter::PrintStatus(std::string_view name, std::string_view text) {
  std::lock_guard lock(mutex_);
  last_name_ = name;
  if (!framed_) {
    out_.Write(text);
    return;
  }
  std::string line;
  line.reserve(text.size() + 1);
  line += kMarkerByte;
  line += text;
  out_.Write(line);
}

void VerbosePrinter::PrintOutput(std::string_view name, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (last_name_.empty()) {
    last_name_ = name;
  } else if (last_name_ != name) {
    std::string line;
    if (framed_) line += kMarkerByte;
    line += "=== NAME  ";
    line += name;
    line += '\n';
    out_.Write(line);
    last_name_ = name;
  }
  out_.Write(text);
}

}  // namespace runner
