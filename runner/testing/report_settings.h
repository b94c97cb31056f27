// How the report is printed, fixed before the first test starts.
#pragma once

namespace runner {

// First byte of every framing line in framed mode (ASCII SYN).
inline constexpr char kMarkerByte = '\x16';

struct ReportSettings {
  bool verbose = false;    // verbose or framed mode
  bool framed = false;     // framed mode; only together with verbose
  bool full_paths = false; // call-site prefixes carry the full source path
};

}  // namespace runner
