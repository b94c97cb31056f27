// AbortSignal: what AbortTest throws to end a test or benchmark function at
// once, unwinding its stack so that its objects are destroyed.
//
// C++ lets any function catch it: a catch (...) in the test that ends
// without rethrowing would let the test run on after its abort. So the
// signal that the runner has not received re-throws itself when such a
// handler destroys it: the test then ends where that handler ends, and the
// runner learns that the abort was swallowed and says so in the log.
#pragma once

#include <source_location>

namespace runner {

class AbortSignal {
 public:
  explicit AbortSignal(std::source_location where) : where_(where) {}
  // A copy (a test's catch by value) is never the signal in flight.
  AbortSignal(const AbortSignal& other) : where_(other.where_), delivered_(true) {}
  AbortSignal& operator=(const AbortSignal&) = delete;
  ~AbortSignal() noexcept(false);

  // Called by the runner where it catches the signal.
  void MarkDelivered() { delivered_ = true; }
  // Whether a handler in the test destroyed the signal before this one.
  bool swallowed() const { return swallowed_; }
  // The AbortTest call that started the abort.
  std::source_location where() const { return where_; }

 private:
  struct Swallowed {};
  AbortSignal(std::source_location where, Swallowed) : where_(where), swallowed_(true) {}

  std::source_location where_;
  bool delivered_ = false;
  bool swallowed_ = false;
};

// Marks, on the calling thread, the span in which the runner has a function
// running and will receive a signal that ends it. Outside it (a signal kept
// alive past its function and dropped later) a swallowed signal cannot end
// anything and stays quiet.
class AbortScope {
 public:
  AbortScope();
  ~AbortScope();
  AbortScope(const AbortScope&) = delete;
  AbortScope& operator=(const AbortScope&) = delete;
};

// The runner's log line for a test that swallowed its abort and was ended
// at the end of the handler that did it.
inline constexpr const char* kAbortSwallowed =
    "AbortTest was caught inside the function and not rethrown; the function was ended when "
    "that handler finished";

// The runner's log line for a function that swallowed its abort in a way
// that could not end it (the signal kept alive) and returned normally.
inline constexpr const char* kAbortSwallowedReturned =
    "AbortTest was caught inside the function and not rethrown; the function went on to return";

}  // namespace runner
