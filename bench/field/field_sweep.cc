#include "bench/field/field_sweep.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "platform/processor_state_probe.h"

namespace korvid::field {
namespace {

double Seconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

// An insert that takes longer than this per key is taken to grow
// quadratically: the map's next size is predicted to take the square of
// the size ratio longer. No map that spreads its keys comes near it.
constexpr double kQuadraticInsertSeconds = 5e-6;
// The same under callgrind, which runs code 50 to 100 times slower: a cell
// is not counted when it is predicted to take longer than two minutes.
constexpr double kCountedQuadraticInsertSeconds = 100e-6;
constexpr double kCountedCellBudgetSeconds = 120;

struct MapRounds {
  // One entry per round run: each workload's time.
  std::vector<std::map<std::string, WorkloadTime>> rounds;
  double last_seconds = 0;  // the last round's whole time
  std::optional<std::string> skipped;
};

std::optional<double> NsPerOp(const std::map<std::string, WorkloadTime>& round,
                              const std::string& workload) {
  const auto found = round.find(workload);
  if (found == round.end() || found->second.ops == 0) return std::nullopt;
  return found->second.seconds * 1e9 / static_cast<double>(found->second.ops);
}

SweepRow BaseRow(KeyPattern pattern, std::string_view workload, const SweepMap& map,
                 std::int64_t entries, std::string_view unit) {
  SweepRow row;
  row.key_set = KeyPatternName(pattern);
  row.workload = workload;
  row.map = map.name;
  row.entries = entries;
  row.unit = unit;
  return row;
}

// The rows of one workload of one cell, one per map. A peer's ratio is its
// time over IntMap's of the same round; IntMap's is its time over the best
// peer's of that round.
void TimeRows(KeyPattern pattern, std::int64_t entries, std::string_view workload,
              std::span<const SweepMap> maps, const std::vector<MapRounds>& results,
              std::string_view missing_note, std::vector<SweepRow>& rows) {
  for (std::size_t m = 0; m < maps.size(); ++m) {
    SweepRow row = BaseRow(pattern, workload, maps[m], entries, "ns/op");
    if (NeedsErase(workload) && !maps[m].has_erase) {
      row.status = kStatusUnsupported;
      row.note = "no erase";
      rows.push_back(std::move(row));
      continue;
    }
    std::vector<double> times;
    std::vector<double> ratios;
    const std::string name(workload);
    for (std::size_t r = 0; r < results[m].rounds.size(); ++r) {
      const std::optional<double> mine = NsPerOp(results[m].rounds[r], name);
      if (!mine) continue;
      times.push_back(*mine);
      std::optional<double> against;
      for (std::size_t other = 0; other < maps.size(); ++other) {
        if (other == m || (m != 0 && other != 0) || r >= results[other].rounds.size()) continue;
        const std::optional<double> theirs = NsPerOp(results[other].rounds[r], name);
        if (theirs && (!against || *theirs < *against)) against = theirs;
      }
      if (against && *against > 0) ratios.push_back(*mine / *against);
    }
    row.rounds = static_cast<int>(times.size());
    if (times.empty()) {
      row.status = kStatusSkipped;
      row.note = results[m].skipped ? *results[m].skipped : std::string(missing_note);
    } else {
      row.figure = SpreadOf(times);
      if (!ratios.empty()) {
        row.ratio = SpreadOf(ratios);
        row.ratio_against = m == 0 ? "best peer" : std::string(maps[0].name);
      }
    }
    rows.push_back(std::move(row));
  }
}

std::string MissingNote(std::string_view workload, const CellKeys& keys, const SweepPlan& plan) {
  if (workload.find("churn") != std::string_view::npos && !keys.churn) {
    return IsCrafted(keys.set->pattern())
               ? "no churn on crafted keys"
               : fmt::format("churn runs up to {} entries", plan.max_churn_size);
  }
  if (workload.find("miss") != std::string_view::npos && keys.misses.empty())
    return "no keys left for misses";
  return "not run";
}

KeySet MakeKeySet(KeyPattern pattern, const std::vector<std::int64_t>& sizes,
                  std::int64_t max_lookups) {
  std::int64_t needed = 0;
  if (IsCrafted(pattern)) {
    for (const std::int64_t size : sizes)
      needed = std::max(needed, CraftedKeysNeeded(size, max_lookups));
  }
  return KeySet(pattern, static_cast<std::size_t>(needed));
}

}  // namespace

std::vector<std::int64_t> GrowthPoints(const SweepPlan& plan) {
  if (!plan.fixed_sizes.empty()) return {};
  const KeySet random(KeyPattern::kRandom, 0);
  std::vector<std::int64_t> points;
  for (const SweepMap& map : SweepMaps()) {
    const std::vector<std::int64_t> growth = map.growth_sizes(random, plan.max_size);
    for (const std::int64_t point : NearestToAnchors(WaveStarts(growth), plan.growth_anchors))
      points.push_back(point);
  }
  return points;
}

std::vector<std::int64_t> SizesOf(const SweepPlan& plan, KeyPattern pattern,
                                  std::span<const std::int64_t> growth_points) {
  if (IsCrafted(pattern)) return plan.crafted_sizes;
  if (!plan.fixed_sizes.empty()) return plan.fixed_sizes;
  return SweepSizes(plan.min_size, plan.max_size, growth_points);
}

std::vector<SweepRow> RunTimedSweep(const SweepPlan& plan,
                                    std::span<const std::int64_t> growth_points,
                                    std::FILE* progress) {
  const std::span<const SweepMap> maps = SweepMaps();
  std::vector<SweepRow> rows;
  for (const KeyPattern pattern : plan.key_sets) {
    const std::vector<std::int64_t> sizes = SizesOf(plan, pattern, growth_points);
    const std::int64_t max_lookups =
        IsCrafted(pattern) ? std::min(plan.max_lookups, kCraftedMaxLookups) : plan.max_lookups;
    const KeySet set = MakeKeySet(pattern, sizes, max_lookups);
    std::vector<std::optional<std::string>> skipped(maps.size());
    std::vector<double> last_seconds(maps.size(), 0);
    std::vector<double> last_insert_per_op(maps.size(), 0);
    std::int64_t last_size = 0;
    for (const std::int64_t size : sizes) {
      if (size > set.Available()) continue;
      const CellKeys keys = MakeCellKeys(set, size, max_lookups, size <= plan.max_churn_size);
      std::vector<MapRounds> results(maps.size());
      for (std::size_t m = 0; m < maps.size(); ++m) {
        // Only a map whose inserts have turned quadratic (keys piled into
        // one probe run) is stopped: the others cost what the plan sizes.
        if (!skipped[m] && last_size > 0 && last_insert_per_op[m] > kQuadraticInsertSeconds) {
          const double growth = static_cast<double>(size) / static_cast<double>(last_size);
          if (last_seconds[m] * growth * growth > plan.cell_budget_seconds) {
            skipped[m] = fmt::format("over the time budget from {} entries", size);
          }
        }
        results[m].skipped = skipped[m];
      }
      // The maps take turns, in an order that moves on by one each round.
      // Before each turn a short probe reads the processor's state; a
      // round's figure is the mean of its probes.
      const auto run_round = [&](int round) {
        double probe_sum = 0;
        int probes = 0;
        for (std::size_t turn = 0; turn < maps.size(); ++turn) {
          const std::size_t m = (turn + static_cast<std::size_t>(round)) % maps.size();
          if (results[m].skipped) continue;
          const auto r = static_cast<std::size_t>(round);
          if (r > results[m].rounds.size()) continue;  // it stopped after an earlier round
          if (round > 0) {
            const WorkloadTime& insert = results[m].rounds.front().at("insert");
            if (insert.seconds > kQuadraticInsertSeconds * static_cast<double>(insert.ops) &&
                results[m].last_seconds > plan.cell_budget_seconds) {
              continue;
            }
          }
          probe_sum += platform::ProbeProcessorState().ns_per_load;
          ++probes;
          TimedSession session;
          const auto start = std::chrono::steady_clock::now();
          maps[m].run_timed(keys, session);
          results[m].last_seconds = Seconds(std::chrono::steady_clock::now() - start);
          if (r < results[m].rounds.size()) {
            results[m].rounds[r] = session.times();
          } else {
            results[m].rounds.push_back(session.times());
          }
        }
        return probes > 0 ? probe_sum / probes : 0.0;
      };
      std::vector<double> round_probes;
      for (int round = 0; round < plan.rounds; ++round) round_probes.push_back(run_round(round));
      // A round whose probes say the processor was in another state (its
      // core shared, or its clock lowered) than in the others is taken
      // again, once.
      std::size_t retaken = 0;
      if (std::all_of(round_probes.begin(), round_probes.end(), [](double v) { return v > 0; })) {
        for (const std::size_t round : platform::SamplesInOtherState(round_probes)) {
          run_round(static_cast<int>(round));
          ++retaken;
        }
      }
      std::string line = fmt::format("{} {}:", KeyPatternName(pattern), size);
      for (std::size_t m = 0; m < maps.size(); ++m) {
        if (results[m].rounds.empty()) continue;
        last_seconds[m] = results[m].last_seconds;
        const WorkloadTime insert = results[m].rounds.back().at("insert");
        last_insert_per_op[m] = insert.seconds / static_cast<double>(insert.ops);
        line += fmt::format(" {} {:.2f}s", maps[m].short_name, results[m].last_seconds);
      }
      if (retaken > 0) line += fmt::format(" ({} rounds taken again)", retaken);
      fmt::print(progress, "{}\n", line);
      std::fflush(progress);
      last_size = size;
      for (const std::string_view workload : kWorkloads) {
        if (workload.starts_with("bytes_")) continue;
        TimeRows(pattern, size, workload, maps, results, MissingNote(workload, keys, plan), rows);
      }
      for (std::size_t m = 0; m < maps.size(); ++m) {
        SweepRow held = BaseRow(pattern, "bytes_held", maps[m], size, "bytes/entry");
        SweepRow peak = BaseRow(pattern, "bytes_peak", maps[m], size, "bytes/entry");
        if (results[m].skipped) {
          held.status = peak.status = kStatusSkipped;
          held.note = peak.note = *results[m].skipped;
        } else {
          const MemoryPerEntry memory = maps[m].memory(keys.present);
          held.figure = Spread{memory.held, memory.held, memory.held};
          peak.figure = Spread{memory.peak, memory.peak, memory.peak};
          held.rounds = peak.rounds = 1;
        }
        rows.push_back(std::move(held));
        rows.push_back(std::move(peak));
      }
    }
  }
  return rows;
}

void RunCountedSweep(const SweepPlan& plan, const SweepMap& map, std::FILE* out) {
  // Growth points inside the counted range only: finding them builds every
  // map up to the largest size, under callgrind too.
  SweepPlan counted = plan;
  counted.max_size = plan.count_max_size;
  std::erase_if(counted.growth_anchors,
                [&](std::int64_t anchor) { return anchor > plan.count_max_size; });
  const std::vector<std::int64_t> growth_points = GrowthPoints(counted);
  for (const KeyPattern pattern : plan.count_key_sets) {
    std::vector<std::int64_t> sizes = SizesOf(plan, pattern, growth_points);
    const std::int64_t max_size =
        IsCrafted(pattern) ? plan.count_max_crafted_size : plan.count_max_size;
    std::erase_if(sizes, [&](std::int64_t size) { return size > max_size; });
    const std::int64_t max_lookups = IsCrafted(pattern)
                                         ? std::min(plan.count_max_lookups, kCraftedMaxLookups)
                                         : plan.count_max_lookups;
    const KeySet set = MakeKeySet(pattern, sizes, max_lookups);
    double last_seconds = 0;
    std::int64_t last_size = 0;
    bool quadratic = false;
    for (const std::int64_t size : sizes) {
      if (size > set.Available()) continue;
      // As in the timed run, a map whose keys pile up (crafted for it, or
      // strided against an identity hash) stops before it takes too long.
      if (last_size > 0) {
        const double growth = static_cast<double>(size) / static_cast<double>(last_size);
        if (last_seconds * growth * (quadratic ? growth : 1.0) > kCountedCellBudgetSeconds) break;
      }
      const CellKeys keys = MakeCellKeys(set, size, max_lookups, size <= plan.count_max_churn_size);
      CountedSession session(fmt::format("{}/{}/{}", KeyPatternName(pattern), map.short_name, size),
                             out);
      const auto start = std::chrono::steady_clock::now();
      map.run_counted(keys, session);
      last_seconds = Seconds(std::chrono::steady_clock::now() - start);
      const WorkloadTime insert = session.insert_time();
      quadratic = insert.seconds > kCountedQuadraticInsertSeconds * static_cast<double>(insert.ops);
      last_size = size;
    }
  }
}

}  // namespace korvid::field
