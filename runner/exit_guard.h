// The exit-0 guard: while armed, a request to end the process with status 0
// becomes a crash report with status 2. Binaries linked with the runner
// route exit() through it (the link option --wrap=exit).
#pragma once

namespace runner {

void ArmExitGuard();
void DisarmExitGuard();

}  // namespace runner
