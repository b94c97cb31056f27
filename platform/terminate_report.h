// An exception that nothing catches, wherever it escapes (a static
// initialiser building the lab's fixtures before main, a task of the
// runner, a noexcept function), ends the process with a crash report
// instead of the C++ runtime's abort.
#pragma once

namespace platform {

// Installs the terminate handler and the fatal-signal handlers. They are
// installed once already before any static initialiser of the program
// runs; calling this links that start-up step in and is harmless again.
void InstallTerminateReport();

}  // namespace platform
