// Every test and every benchmark call runs on a task of its own: a thread
// that takes the processor limit of the moment, names what runs in a crash
// report, has its own signal stack and answers a crash report's request
// for its stack, while the caller waits for it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace runner {

// Runs body on a new task limited to the current processor limit, with name
// as the crash context and the name of its track in the trace (track_name
// instead, when given), and returns when the task has ended. A processor of
// 0 or more pins the task to that one processor instead (threads it starts
// inherit the pin); one the system refuses leaves the limit in force. The
// name must outlive the call. Exceptions are body's to catch. A task that
// cannot be started (no memory or threads left) ends the process with a
// crash report that names it.
void RunOnOwnTask(const std::string& name, const std::function<void()>& body,
                  std::string_view track_name = {}, int processor = -1);

}  // namespace runner
