// ParseOptions: reads the command line into RunOptions. Options are
// "-test.<word>" or "--test.<word>", with "=value" or (for non-flags) the next
// argument as the value; the first plain word, a lone "-" or "--" ends them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runner/cli/run_options.h"

namespace runner {

struct ParseOutcome {
  std::optional<RunOptions> options;  // set when parsing succeeded
  int exit_status = 0;                // when !options: kExitUsage for errors, kExitPass
                                      // for -h/-help
  std::string error_text;             // when !options: message + "\n" + usage listing
                                      // (help: usage only)
  std::vector<std::string> leftover;  // arguments not read as options
};

// `args` are the arguments after argument 0; `program_name` is argument 0,
// printed in the usage line; `processor_limit_at_start` is the default of
// -test.parallel. Never throws and never ends the process.
ParseOutcome ParseOptions(const std::vector<std::string>& args, const std::string& program_name,
                          int processor_limit_at_start);

}  // namespace runner
