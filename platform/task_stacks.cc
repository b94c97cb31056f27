#include "platform/task_stacks.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/signal_safe_write.h"

namespace platform {
namespace {

// A slot's life: free, claimed by a starting thread, active; a report moves
// an active slot to asked (which pins the thread: it cannot leave), the
// thread's handler to writing and answered. A slot whose thread did not
// answer in time is abandoned, so a late answer writes nothing into the
// middle of the next stack.
enum SlotState : int { kFree, kClaimed, kActive, kAsked, kWriting, kAnswered, kAbandoned };

struct Slot {
  std::atomic<int> state{kFree};
  pthread_t thread{};
  const char* name = nullptr;
};

// Tasks run one at a time beside the main task and the alarm; a thread that
// finds no free slot simply goes unlisted.
constexpr int kSlots = 64;
Slot g_slots[kSlots];

thread_local int t_slot = -1;

// How long a report waits for one thread's answer, and what it writes
// without one.
constexpr std::int64_t kAnswerWaitMs = 1000;
constexpr const char* kNoAnswer = "(no answer within 1s)\n";

std::atomic<bool> g_handler_installed{false};
std::atomic<bool> g_report_started{false};

int StackRequestSignal() { return SIGRTMIN + 1; }

void OnStackRequest(int) {
  const int saved_errno = errno;
  const int slot = t_slot;
  if (slot >= 0) {
    int expected = kAsked;
    if (g_slots[slot].state.compare_exchange_strong(expected, kWriting,
                                                    std::memory_order_acq_rel)) {
      WriteCallerStackToStderr();
      g_slots[slot].state.store(kAnswered, std::memory_order_release);
    }
  }
  errno = saved_errno;
}

std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void SleepOneMs() {
  const timespec pause{0, 1'000'000};
  nanosleep(&pause, nullptr);
}

// Waits until the slot's state is not `from`, at most until deadline_ms.
int WaitWhile(const Slot& slot, int from, std::int64_t deadline_ms) {
  int state = slot.state.load(std::memory_order_acquire);
  while (state == from && MonotonicMs() < deadline_ms) {
    SleepOneMs();
    state = slot.state.load(std::memory_order_acquire);
  }
  return state;
}

// Asks the thread of a pinned slot for its stack and waits for the answer.
void AskForStack(Slot& slot) {
  WriteTextToStderr("\n");
  if (slot.name == nullptr) {
    WriteTextToStderr("stack of the main task:\n");
  } else {
    WriteTextToStderr("stack of task ");
    WriteTextToStderr(slot.name);
    WriteTextToStderr(":\n");
  }
  const std::int64_t deadline = MonotonicMs() + kAnswerWaitMs;
  if (pthread_kill(slot.thread, StackRequestSignal()) == 0) {
    int state = WaitWhile(slot, kAsked, deadline);
    // On failure the exchange leaves the state the handler has moved on to.
    if (state == kAsked &&
        slot.state.compare_exchange_strong(state, kAbandoned, std::memory_order_acq_rel)) {
      WriteTextToStderr(kNoAnswer);
      return;
    }
    // The handler is writing: give it one more wait to finish.
    if (state == kWriting) state = WaitWhile(slot, kWriting, deadline + kAnswerWaitMs);
    if (state == kAnswered) return;
  }
  WriteTextToStderr(kNoAnswer);
}

}  // namespace

TaskStackRegistration::TaskStackRegistration(const char* name) {
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel)) {
      continue;
    }
    g_slots[i].thread = pthread_self();
    g_slots[i].name = name;
    g_slots[i].state.store(kActive, std::memory_order_release);
    slot_ = i;
    t_slot = i;
    return;
  }
}

TaskStackRegistration::~TaskStackRegistration() {
  if (slot_ < 0) return;
  int expected = kActive;
  if (!g_slots[slot_].state.compare_exchange_strong(expected, kFree, std::memory_order_acq_rel)) {
    // A crash report has pinned this thread, and the process ends once the
    // report is written; leaving now would let it signal a thread that is
    // gone. Go on answering until then.
    for (;;) pause();
  }
  t_slot = -1;
}

void InstallStackRequestHandler() {
  if (g_handler_installed.load(std::memory_order_acquire)) return;
  WarmUpStackWriting();
  struct sigaction action {};
  action.sa_handler = OnStackRequest;
  sigemptyset(&action.sa_mask);
  // On the alternate stack when there is one: a thread deep in its own
  // stack still has room to answer. SA_RESTART keeps the interrupted call
  // going where the system allows it.
  action.sa_flags = SA_ONSTACK | SA_RESTART;
  if (sigaction(StackRequestSignal(), &action, nullptr) == 0) {
    g_handler_installed.store(true, std::memory_order_release);
  }
}

void WriteTaskStacks(const std::vector<std::string>& names) {
  if (!g_handler_installed.load(std::memory_order_acquire)) return;
  if (g_report_started.exchange(true, std::memory_order_acq_rel)) return;
  const pthread_t self = pthread_self();
  const auto named = [&names](const char* name) {
    if (name == nullptr) return true;  // the main task
    for (const std::string& n : names) {
      if (std::strcmp(n.c_str(), name) == 0) return true;
    }
    return false;
  };
  for (Slot& slot : g_slots) {
    // A slot's name is set before the slot becomes active and kept until
    // it is freed, and a pinned slot is never freed.
    int expected = kActive;
    if (!slot.state.compare_exchange_strong(expected, kAsked, std::memory_order_acq_rel)) continue;
    if (pthread_equal(slot.thread, self) || !named(slot.name)) {
      slot.state.store(kActive, std::memory_order_release);
      continue;
    }
    AskForStack(slot);
  }
}

}  // namespace platform
