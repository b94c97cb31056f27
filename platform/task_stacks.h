// The stacks of every task thread, for a crash report. Each thread that runs
// a task registers itself; the report then asks each registered thread but
// its own, one at a time, to write its stack to standard error. The request
// is a real-time signal whose handler writes with async-signal-safe calls
// only. A thread that does not answer in time (it blocks signals, or is
// stuck where no handler can run) is named and passed over, so the report
// always comes to an end.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Registers the calling thread for the life of the object. name is what the
// report calls the task and must outlive the object; nullptr stands for the
// main task. Create and destroy the object on the same thread.
class TaskStackRegistration {
 public:
  explicit TaskStackRegistration(const char* name);
  ~TaskStackRegistration();
  TaskStackRegistration(const TaskStackRegistration&) = delete;
  TaskStackRegistration& operator=(const TaskStackRegistration&) = delete;

 private:
  int slot_ = -1;
};

// Installs the handler for the stack request; until then
// WriteTaskStacks writes nothing. Safe to call more than once.
void InstallStackRequestHandler();

// For the main task and every registered task whose name is in names, but
// not the caller, in order of registration: a blank line, "stack of the
// main task:" or "stack of task NAME:", then that thread's stack, or
// "(no answer within 1s)". Meant for a process about to end: a thread whose
// task ends meanwhile waits for that end instead of leaving. Allocates
// nothing.
void WriteTaskStacks(const std::vector<std::string>& names);

}  // namespace platform
