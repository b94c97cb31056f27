#include "runner/core/abort_signal.h"

#include <atomic>
#include <exception>

namespace runner {
namespace {

// The C++ runtime cannot free an exception object whose destructor leaves by
// throwing. The runner keeps such swallowed signals here, for the life of
// the process: one small object per swallowed abort.
// volatile: nothing reads the list; it only keeps the objects referenced.
constexpr int kKeptSignals = 64;
const AbortSignal* volatile kept_signals[kKeptSignals];
std::atomic<int> kept_count{0};

thread_local int scope_depth = 0;

void Keep(const AbortSignal* signal) {
  const int slot = kept_count.fetch_add(1, std::memory_order_relaxed);
  if (slot < kKeptSignals) kept_signals[slot] = signal;
}

}  // namespace

AbortSignal::~AbortSignal() noexcept(false) {
  // Destroyed while another exception is on its way out (a handler that
  // threw something else), the signal must not throw: that exception ends
  // the function anyway.
  if (delivered_ || scope_depth == 0 || std::uncaught_exceptions() > 0) return;
  Keep(this);
  throw AbortSignal(where_, Swallowed{});
}

AbortScope::AbortScope() { ++scope_depth; }

AbortScope::~AbortScope() { --scope_depth; }

}  // namespace runner
