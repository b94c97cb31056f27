// One cell run on a map that records every lookup: which map each workload
// read, with which keys, and whether they were there. Churn's drift is after
// over before, so both sides must be read on the one map churn works on.
#include "bench/field/cell_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/field/cell_keys.h"
#include "bench/field/key_sets.h"

namespace korvid::field {
namespace {

struct Lookups {
  std::set<int> maps;  // the serial numbers of the maps read
  std::vector<std::int64_t> keys;
  std::int64_t found = 0;
};

// What the cell did, workload by workload.
struct Record {
  std::string workload;  // the one running now
  std::vector<std::string> started;
  std::map<std::string, std::int64_t> ops;
  std::map<std::string, Lookups> lookups;
  std::map<int, std::int64_t> hints;  // map serial number -> size hint
  int maps_made = 0;
};
Record* record = nullptr;

struct RecordingMap {
  int serial = 0;
  std::unordered_map<std::int64_t, std::int64_t> entries;
};

struct RecordingField {
  using Map = RecordingMap;
  static constexpr bool kHasErase = true;
  static void Emplace(std::optional<Map>& slot, std::int64_t hint) {
    slot.emplace();
    slot->serial = ++record->maps_made;
    record->hints[slot->serial] = hint;
  }
  static void Set(Map& map, std::int64_t key, std::int64_t value) { map.entries[key] = value; }
  static void Erase(Map& map, std::int64_t key) { map.entries.erase(key); }
  static std::int64_t Get(const Map& map, std::int64_t key) {
    Lookups& lookups = record->lookups[record->workload];
    lookups.maps.insert(map.serial);
    lookups.keys.push_back(key);
    const auto found = map.entries.find(key);
    if (found == map.entries.end()) return 0;
    ++lookups.found;
    return found->second;
  }
  static std::int64_t WalkSum(const Map& map, std::int64_t limit, std::int64_t& visited) {
    visited = std::min(limit, static_cast<std::int64_t>(map.entries.size()));
    return 0;
  }
};

struct NoMeter {
  void Resume() {}
  void Pause() {}
};

struct RecordingSession {
  NoMeter meter;
  NoMeter& Start(std::string_view workload) {
    record->workload = workload;
    record->started.emplace_back(workload);
    return meter;
  }
  void Finish(std::string_view workload, std::int64_t ops) {
    record->ops[std::string(workload)] = ops;
  }
};

class CellRun : public testing::Test {
 protected:
  static constexpr std::int64_t kEntries = 1000;
  void SetUp() override {
    record = &record_;
    RecordingSession session;
    RunCell<RecordingField>(keys_, session);
  }
  void TearDown() override { record = nullptr; }

  const KeySet set_{KeyPattern::kRandom, 0};
  const CellKeys keys_ = MakeCellKeys(set_, kEntries, 800, true);
  Record record_;
};

TEST_F(CellRun, RunsEveryTimedWorkloadOnce) {
  std::multiset<std::string> listed;
  for (const std::string_view workload : kWorkloads) {
    if (!workload.starts_with("bytes_")) listed.emplace(workload);
  }
  EXPECT_EQ(std::multiset<std::string>(record_.started.begin(), record_.started.end()), listed);
}

TEST_F(CellRun, LookupsAroundChurnReadTheHintedMapChurnWorksOn) {
  const Lookups& hit = record_.lookups.at("hit");
  ASSERT_EQ(hit.maps.size(), 1u);
  const int hinted = record_.maps_made;
  EXPECT_EQ(record_.hints.at(hinted), kEntries);
  EXPECT_NE(*hit.maps.begin(), hinted);
  for (const std::string workload :
       {"hit_before_churn", "miss_before_churn", "hit_after_churn", "miss_after_churn"}) {
    EXPECT_EQ(record_.lookups.at(workload).maps, std::set<int>{hinted}) << workload;
    EXPECT_EQ(record_.ops.at(workload), keys_.lookups) << workload;
  }
  EXPECT_EQ(record_.ops.at("churn"), kChurnFactor * kEntries);
}

TEST_F(CellRun, HitsAroundChurnAreKeysPresentThenAndMissesTheSame) {
  const Lookups& before = record_.lookups.at("hit_before_churn");
  const Lookups& after = record_.lookups.at("hit_after_churn");
  EXPECT_EQ(before.found, keys_.lookups);
  EXPECT_EQ(after.found, keys_.lookups);
  // As many distinct keys on both sides; after churn, none of the keys the
  // map started with is left.
  const std::set<std::int64_t> before_keys(before.keys.begin(), before.keys.end());
  const std::set<std::int64_t> after_keys(after.keys.begin(), after.keys.end());
  EXPECT_EQ(before_keys.size(), after_keys.size());
  const std::set<std::int64_t> first(keys_.present.begin(), keys_.present.end());
  for (const std::int64_t key : after_keys) ASSERT_FALSE(first.contains(key)) << key;

  const Lookups& misses_before = record_.lookups.at("miss_before_churn");
  const Lookups& misses_after = record_.lookups.at("miss_after_churn");
  EXPECT_EQ(misses_before.found, 0);
  EXPECT_EQ(misses_after.found, 0);
  EXPECT_EQ(misses_before.keys, misses_after.keys);
}

}  // namespace
}  // namespace korvid::field
