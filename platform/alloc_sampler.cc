#include "platform/alloc_sampler.h"

#include <execinfo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

namespace platform {
namespace alloc_sampler_internal {
std::atomic<bool> g_on{false};
}  // namespace alloc_sampler_internal

namespace {

using alloc_sampler_internal::g_on;

constexpr int kMaxFrames = 48;

// The sampler's own tables live on malloc, outside the counted allocation:
// they neither show in the heap statistics nor sample themselves.
template <typename T>
struct MallocAllocator {
  using value_type = T;
  MallocAllocator() = default;
  template <typename U>
  MallocAllocator(const MallocAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  template <typename U>
  bool operator==(const MallocAllocator<U>&) const noexcept {
    return true;
  }
};

struct Stack {
  std::array<std::uintptr_t, kMaxFrames> frames{};
  int depth = 0;
  bool operator==(const Stack& other) const {
    return depth == other.depth &&
           std::equal(frames.begin(), frames.begin() + depth, other.frames.begin());
  }
};

struct StackHash {
  std::size_t operator()(const Stack& s) const noexcept {
    std::size_t h = static_cast<std::size_t>(s.depth);
    for (int i = 0; i < s.depth; ++i)
      h = (h ^ s.frames[static_cast<std::size_t>(i)]) * 0x100000001b3;
    return h;
  }
};

struct Totals {
  double allocated_objects = 0;
  double allocated_bytes = 0;
  double live_objects = 0;
  double live_bytes = 0;
};

struct LiveBlock {
  Totals* site;
  double weight;  // how many blocks this sample stands for
  double bytes;
};

using SiteMap = std::unordered_map<Stack, Totals, StackHash, std::equal_to<Stack>,
                                   MallocAllocator<std::pair<const Stack, Totals>>>;
using LiveMap = std::unordered_map<void*, LiveBlock, std::hash<void*>, std::equal_to<void*>,
                                   MallocAllocator<std::pair<void* const, LiveBlock>>>;

struct Sampler {
  std::mutex mutex;
  std::atomic<double> rate{1};  // mean bytes between samples
  SiteMap sites;                // node-based: a site's Totals stay where they are
  LiveMap live;
};

Sampler& TheSampler() {
  static Sampler* sampler = new (std::malloc(sizeof(Sampler))) Sampler;
  return *sampler;
}

// Per thread: bytes left until the next sample point, and the generator
// that places the points. Undrawn (-1) on a thread's first allocation.
thread_local double t_bytes_left = -1;
thread_local std::uint64_t t_random = 0;

double UniformOpenZeroOne() {
  if (t_random == 0) {
    t_random =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        reinterpret_cast<std::uintptr_t>(&t_random);
  }
  // splitmix64
  std::uint64_t z = (t_random += 0x9e3779b97f4a7c15);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  z ^= z >> 31;
  return (static_cast<double>(z >> 11) + 1.0) / 9007199254740992.0;  // (0, 1]
}

double NextInterval(double rate) { return -std::log(UniformOpenZeroOne()) * rate; }

// Whether the block of `bytes` holds a sample point; then the next point is
// drawn afresh from its end, which the exponential distribution allows.
bool TakeSample(double rate, std::size_t bytes) {
  if (rate <= 1) return true;
  if (t_bytes_left < 0) t_bytes_left = NextInterval(rate);
  const double b = static_cast<double>(bytes);
  if (b < t_bytes_left) {
    t_bytes_left -= b;
    return false;
  }
  t_bytes_left = NextInterval(rate);
  return true;
}

}  // namespace

void StartAllocSampling(std::int64_t rate_bytes) {
  Sampler& sampler = TheSampler();
  {
    std::lock_guard lock(sampler.mutex);
    sampler.sites.clear();
    sampler.live.clear();
  }
  sampler.rate.store(rate_bytes < 1 ? 1 : static_cast<double>(rate_bytes));
  // backtrace() loads its unwinder on first use; do that here, not inside
  // the first sampled allocation.
  void* warm[2];
  backtrace(warm, 2);
  g_on.store(true);
}

void SampleAllocation(void* block, std::size_t bytes, const void* caller) {
  if (block == nullptr) return;
  Sampler& sampler = TheSampler();
  const double rate = sampler.rate.load(std::memory_order_relaxed);
  if (!TakeSample(rate, bytes)) return;

  void* frames[kMaxFrames + 8];
  const int depth = backtrace(frames, kMaxFrames + 8);
  int first = 0;
  while (first < depth && frames[first] != caller) ++first;
  if (first == depth) first = 0;  // caller not found: keep the whole stack
  Stack stack;
  stack.depth = std::min(depth - first, kMaxFrames);
  for (int i = 0; i < stack.depth; ++i) {
    stack.frames[static_cast<std::size_t>(i)] = reinterpret_cast<std::uintptr_t>(frames[first + i]);
  }
  const double b = static_cast<double>(bytes);
  const double weight = rate <= 1 ? 1.0 : 1.0 / -std::expm1(-b / rate);

  std::lock_guard lock(sampler.mutex);
  if (!g_on.load(std::memory_order_relaxed)) return;
  try {
    Totals& site = sampler.sites[stack];
    site.allocated_objects += weight;
    site.allocated_bytes += weight * b;
    site.live_objects += weight;
    site.live_bytes += weight * b;
    sampler.live[block] = LiveBlock{&site, weight, b};
  } catch (const std::bad_alloc&) {
    // Out of memory for the tables: this sample is lost, the program goes on.
  }
}

void SampleRelease(void* block) {
  if (block == nullptr) return;
  Sampler& sampler = TheSampler();
  std::lock_guard lock(sampler.mutex);
  const auto it = sampler.live.find(block);
  if (it == sampler.live.end()) return;
  Totals& site = *it->second.site;
  site.live_objects -= it->second.weight;
  site.live_bytes -= it->second.weight * it->second.bytes;
  sampler.live.erase(it);
}

std::vector<AllocSite> StopAllocSampling() {
  g_on.store(false);
  Sampler& sampler = TheSampler();
  // The copy below allocates through the counted allocation; with sampling
  // off that does not come back here.
  std::lock_guard lock(sampler.mutex);
  std::vector<AllocSite> result;
  result.reserve(sampler.sites.size());
  for (const auto& [stack, totals] : sampler.sites) {
    AllocSite site;
    site.stack.assign(stack.frames.begin(), stack.frames.begin() + stack.depth);
    site.allocated_objects = totals.allocated_objects;
    site.allocated_bytes = totals.allocated_bytes;
    site.live_objects = std::max(0.0, totals.live_objects);
    site.live_bytes = std::max(0.0, totals.live_bytes);
    result.push_back(std::move(site));
  }
  return result;
}

}  // namespace platform
