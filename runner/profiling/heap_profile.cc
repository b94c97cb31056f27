/*
 * Turns the sampler's estimates per call stack into the text of a heap profile. Each site is
 * rounded to whole counts, the rounded counts are added up for the header, and the rows are sorted
 * and printed with their stacks before the mapped libraries.
 */
#include "runner/profiling/heap_profile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace runner {
namespace {

struct Counts {
  std::int64_t live_objects = 0;
  std::int64_t live_bytes = 0;
  std::int64_t allocated_objects = 0;
  std::int64_t allocated_bytes = 0;
};

std::int64_t Round(double value) { return static_cast<std::int64_t>(std::llround(value)); }

std::string CountsText(const Counts& c) {
  return fmt::format("{}: {} [{}: {}]", c.live_objects, c.live_bytes, c.allocated_objects,
                     c.allocated_bytes);
}

}  // namespace

std::string HeapProfileText(const std::vector<platform::AllocSite>& sites,
                            std::string_view mapped_libraries) {
  std::vector<std::pair<Counts, const platform::AllocSite*>> rows;
  Counts total;
  for (const platform::AllocSite& site : sites) {
    Counts c{Round(site.live_objects), Round(site.live_bytes), Round(site.allocated_objects),
             Round(site.allocated_bytes)};
    // A site whose allocations round to zero, such as an estimate of 0.4, gets no row, nor does
    // one without a stack. The skip comes before the sums, so the header's total is exactly the
    // sum of the printed rows.
    if (c.allocated_objects == 0 || site.stack.empty()) continue;
    total.live_objects += c.live_objects;
    total.live_bytes += c.live_bytes;
    total.allocated_objects += c.allocated_objects;
    total.allocated_bytes += c.allocated_bytes;
    rows.emplace_back(c, &site);
  }
  // Largest allocated bytes first; the order of sites with equal bytes is not fixed, as std::sort
  // is not stable.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return a.first.allocated_bytes > b.first.allocated_bytes;
  });

  std::string text = "heap profile: " + CountsText(total) + " @ heapprofile\n";
  for (const auto& [counts, site] : rows) {
    text += CountsText(counts) + " @";
    // Every address is a return address. The reader moves all but the first
    // back into the call instruction; the first is moved here.
    for (std::size_t i = 0; i < site->stack.size(); ++i) {
      // A stack of 0x4010 and 0x5020 is printed as 0x400f 0x5020.
      text += fmt::format(" {:#x}", i == 0 ? site->stack[i] - 1 : site->stack[i]);
    }
    text += '\n';
  }
  text += "\nMAPPED_LIBRARIES:\n";
  text += mapped_libraries;
  return text;
}

}  // namespace runner
