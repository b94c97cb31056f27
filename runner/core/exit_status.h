// The exit statuses of a run, named once for every part that ends one. A
// crash (a panic, a fatal signal, the time limit) ends the process itself
// with platform::kCrashExitStatus, which equals kExitUsage.
#pragma once

namespace runner {

// Passed; also listing mode, -h, and a run that selected nothing.
inline constexpr int kExitPass = 0;
// A test or benchmark failed, or a name pattern or -test.cpu entry is
// invalid.
inline constexpr int kExitFail = 1;
// A malformed option, or one that the checks after parsing reject.
inline constexpr int kExitUsage = 2;

}  // namespace runner
