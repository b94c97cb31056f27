// The options that write a file at the end of the run must each name a file
// of their own: two of them on one file would leave only the last one
// written, and the run would still pass.
#pragma once

#include <optional>
#include <string>

#include "runner/cli/run_options.h"

namespace runner {

// The message for the first two of -test.cpuprofile, -test.memprofile and
// -test.trace that name the same file (after -test.outputdir is applied),
// or std::nullopt. Two names are the same file when they reach the same
// existing file (through links, "..", "." or extra slashes), or, for a file
// that does not exist yet, the same place once the directories that do
// exist and any links to the file itself are resolved. A character device
// (/dev/null) may be named twice: writing to it replaces nothing.
std::optional<std::string> FindOutputClash(const RunOptions& options);

}  // namespace runner
