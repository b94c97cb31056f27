#include "platform/alt_signal_stack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace platform {
namespace {

// Room for the crash report's handler, the unwinder and a sanitizer's
// signal wrapper; the kernel's minimum is far less.
constexpr std::size_t kStackBytes = 128 * 1024;

}  // namespace

AltSignalStack::AltSignalStack() {
  const long minimum = sysconf(_SC_MINSIGSTKSZ);
  const std::size_t size =
      std::max(kStackBytes, minimum > 0 ? 4 * static_cast<std::size_t>(minimum) : 0);
  // Mapped rather than allocated, so that the heap statistics that tests and
  // benchmarks read do not see it.
  void* memory =
      mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = size;
  if (sigaltstack(&stack, &previous_) != 0) {
    munmap(memory, size);
    return;
  }
  memory_ = memory;
  size_ = size;
}

AltSignalStack::~AltSignalStack() {
  if (memory_ == nullptr) return;
  // Restoring the previous setting (which may be SS_DISABLE, no stack at
  // all) takes the mapping out of use before it goes.
  sigaltstack(&previous_, nullptr);
  munmap(memory_, size_);
}

}  // namespace platform
