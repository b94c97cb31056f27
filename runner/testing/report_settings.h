// How the report is printed, fixed before the first test starts.
#pragma once

namespace runner {

struct ReportSettings {
  bool verbose = false;     // verbose or framed mode
  bool framed = false;      // framed mode; only together with verbose
  bool full_paths = false;  // call-site prefixes carry the full source path
};

}  // namespace runner
