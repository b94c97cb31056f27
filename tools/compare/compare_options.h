// The command line of korvid-compare:
//
//   korvid-compare [-format text|csv|markdown] [-svg file] [--] file...
//
// Options take one or two dashes and their value after "=" or as the next
// argument; "--" ends the options. -h (or -help) asks for the usage text.
#pragma once

#include <string>
#include <vector>

#include "runner/core/result.h"

namespace korvid::compare {

enum class OutputFormat { kText, kCsv, kMarkdown };

struct CompareOptions {
  OutputFormat format = OutputFormat::kText;
  std::string svg_path;  // empty: no plot
  std::vector<std::string> files;
  bool help = false;
};

// The first line of kUsage, shown after a command-line error.
extern const char kUsageLine[];
extern const char kUsage[];

// The error text says what is wrong with the command line.
runner::Result<CompareOptions> ParseCompareOptions(const std::vector<std::string>& args);

}  // namespace korvid::compare
