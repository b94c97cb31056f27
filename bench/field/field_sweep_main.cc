// korvid_field_sweep: IntMap beside four other maps on the field's
// workloads, over a size sweep and several key sets. See kUsage; the whole
// pipeline (times, counts under callgrind, tables and plots) is
// scripts/field-sweep.
#include <fmt/core.h>
#include <fmt/ranges.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/field/field_sweep.h"
#include "bench/field/sweep_report.h"
#include "platform/processor_placement.h"
#include "platform/system_info.h"

namespace korvid::field {
namespace {

// Printed with fputs and not through fmt, so percent signs and braces need no escaping here. The
// option names must be kept in step with Parse.
constexpr const char* kUsage = R"(Usage: korvid_field_sweep [--quick | --full] [options]

Times IntMap, abseil's flat_hash_map, Boost's unordered_flat_map,
dense_hash_map and std::unordered_map on the field's workloads: insert
without and with a size hint, hits in random order, misses, erase, churn at
a steady size (and lookups before and after it, on the one map), a full
walk and one after erasing 90%, bytes held and peak per entry. The maps take turns in rounds inside this
process, pinned to one processor (a round whose processor probes disagree
with the other rounds' is taken again). Each time is reported as the median
of the rounds with its range, and as the median of the per-round ratios to
IntMap (IntMap's own: to the best peer of the round).

Forms:
  --quick         the quick form (the default): random keys, sizes 2^10 to
                  2^18 and the maps' growth points near 2^13, 3 rounds;
                  under two minutes with the counts
  --full          the full form: sequential, random, strided by 2^12 and
                  2^32, and keys crafted against IntMap's and Boost's fixed
                  hashes; sizes 2^10 to 2^23 and the growth points near 2^13
                  and 2^20 (crafted keys: 1000 to 20000); 3 rounds; meant
                  to take under 30 minutes on two quiet processors with the
                  counts (an estimate: see docs/map-comparison.md)

Options:
  --out=DIR       write DIR/times.csv and DIR/run.txt (default: field-sweep)
  --key-sets=A,B  only these key sets: sequential, random, stride-2^12,
                  stride-2^32, crafted-IntMap, crafted-boost
  --rounds=N      rounds per cell
  --sizes=A,B     only these sizes, no growth points (crafted sets keep theirs)
  --count=MAP     instead: run the counted part once for MAP (IntMap, absl,
                  boost, dense or std), for callgrind; prints each
                  workload's name and operation count
  --finish=DIR    instead: read DIR/times.csv and DIR/counts.txt (if any),
                  write DIR/sweep.csv, DIR/sweep.json and DIR/plots/*.svg
  --run-name=TEXT the run's name in the plots and the JSON
  --help          this text
)";

// An unset optional leaves the plan's own value in place. finish_dir and count_map choose another
// mode instead, and finish_dir wins if both are given. An empty run_name makes RunInfo use the
// start time.
struct Options {
  Form form = Form::kQuick;
  std::string out = "field-sweep";
  std::optional<std::vector<KeyPattern>> key_sets;
  std::optional<int> rounds;
  std::optional<std::vector<std::int64_t>> sizes;
  std::optional<std::string> count_map;
  std::optional<std::string> finish_dir;
  std::string run_name;
};

// The flag includes its equals sign: "--out=x" against "--out=" gives "x", and "--out=" alone
// gives an empty string, not nullopt. A bare "--out" matches nothing and ends up as an unknown
// argument.
std::optional<std::string> ValueOf(std::string_view arg, std::string_view flag) {
  if (!arg.starts_with(flag)) return std::nullopt;
  return std::string(arg.substr(flag.size()));
}

// Parses the command line; on an error prints it and answers nullopt.
std::optional<Options> Parse(int argc, char** argv, bool& help) {
  Options options;
  // Arguments are taken left to right, so a repeated option overwrites the earlier one, and the
  // first bad one ends the parse.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Returns at once, leaving later arguments unread. The caller must look at help before it
      // uses the options.
      help = true;
      return options;
    } else if (arg == "--quick") {
      options.form = Form::kQuick;
    } else if (arg == "--full") {
      options.form = Form::kFull;
    } else if (auto out = ValueOf(arg, "--out=")) {
      options.out = *out;
    } else if (auto sets = ValueOf(arg, "--key-sets=")) {
      std::vector<KeyPattern> patterns;
      std::stringstream list(*sets);
      for (std::string name; std::getline(list, name, ',');) {
        const std::optional<KeyPattern> pattern = KeyPatternNamed(name);
        if (!pattern) {
          fmt::print(stderr, "korvid_field_sweep: unknown key set '{}'\n", name);
          return std::nullopt;
        }
        patterns.push_back(*pattern);
      }
      options.key_sets = patterns;
    } else if (auto rounds = ValueOf(arg, "--rounds=")) {
      char* end = nullptr;
      const long value = std::strtol(rounds->c_str(), &end, 10);
      // For "3x" the end pointer stops at the x, which rejects it. An empty value leaves it on the
      // terminator, hence the separate test. Overflow saturates and fails the range check, so the
      // cast to int below loses nothing.
      if (rounds->empty() || *end != '\0' || value < 1 || value > 100) {
        fmt::print(stderr, "korvid_field_sweep: --rounds wants 1 to 100, not '{}'\n", *rounds);
        return std::nullopt;
      }
      options.rounds = static_cast<int>(value);
    } else if (auto list = ValueOf(arg, "--sizes=")) {
      std::vector<std::int64_t> sizes;
      std::stringstream items(*list);
      for (std::string item; std::getline(items, item, ',');) {
        char* end = nullptr;
        const long long value = std::strtoll(item.c_str(), &end, 10);
        // The same checks as for rounds, with a top of 67108864 entries.
        if (item.empty() || *end != '\0' || value < 16 || value > (1ll << 26)) {
          fmt::print(stderr, "korvid_field_sweep: --sizes wants sizes from 16 to 2^26, not '{}'\n",
                     item);
          return std::nullopt;
        }
        // Order and duplicates are kept. SizesOf hands the list on unchanged, so the sweep visits
        // the sizes as they were typed.
        sizes.push_back(value);
      }
      options.sizes = sizes;
    } else if (auto map = ValueOf(arg, "--count=")) {
      // Not checked here; main compares it with the maps' short names.
      options.count_map = *map;
    } else if (auto dir = ValueOf(arg, "--finish=")) {
      options.finish_dir = *dir;
    } else if (auto name = ValueOf(arg, "--run-name=")) {
      options.run_name = *name;
    } else {
      fmt::print(stderr, "korvid_field_sweep: unknown argument '{}' (see --help)\n", arg);
      return std::nullopt;
    }
  }
  return options;
}

// Tells a file that cannot be opened (nullopt) from an empty one (an empty string). Finish relies
// on this to treat counts.txt and run.txt as optional.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose stands first so that the file is closed after a short write too. Its result matters
  // because buffered data may reach the disk only now, and a full disk may show up only here.
  return std::fclose(out) == 0 && written;
}

bool MakeDirectory(const std::string& path) {
  // An existing directory counts as success, so a run can write into the same place again. Only
  // the last path component is made; its parent must exist.
  return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

// Makes the text of run.txt: one line per fact, name and value parted by a tab, which ParseRunInfo
// reads back. main appends one more line in the same form about pinning.
std::string RunInfo(const Options& options, const SweepPlan& plan,
                    const std::vector<std::int64_t>& growth_points) {
  char host[256] = {};
  // The zeroed buffer and the size one short of it keep the name terminated even if it is cut off.
  gethostname(host, sizeof host - 1);
  const std::time_t now = std::time(nullptr);
  char date[64] = {};
  // gmtime gives UTC, which is what the literal Z at the end of the format states.
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  double load[3] = {0, 0, 0};
  std::string load_text = "unknown";
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    // The text stays "unknown" unless all three averages are read, so a system without this file
    // still gets a complete run.txt.
    if (std::fscanf(file, "%lf %lf %lf", &load[0], &load[1], &load[2]) == 3)
      load_text = fmt::format("{:.2f} {:.2f} {:.2f}", load[0], load[1], load[2]);
    std::fclose(file);
  }
  std::string key_sets;
  for (const KeyPattern pattern : plan.key_sets)
    key_sets += fmt::format("{}{}", key_sets.empty() ? "" : " ", KeyPatternName(pattern));
  return fmt::format(
      "name\t{}\nform\t{}\nstarted\t{}\nhost\t{}\nprocessor\t{}\nload at start\t{}\n"
      "key sets\t{}\nrounds\t{}\ngrowth points\t{}\n",
      options.run_name.empty() ? date : options.run_name,
      plan.form == Form::kQuick ? "quick" : "full", date, host, platform::CpuBrandName(), load_text,
      key_sets, plan.rounds, fmt::join(growth_points, " "));
}

std::vector<std::pair<std::string, std::string>> ParseRunInfo(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> info;
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first tab only, so a value may hold further tabs: "rounds", tab, "3" becomes
    // the pair rounds and 3. Lines without a tab are dropped.
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) info.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return info;
}

// Merges a finished sweep's files into the final tables and plots, and returns the process's exit
// code. The inputs are read and checked before an output is opened, so a bad input leaves earlier
// results untouched.
int Finish(const std::string& dir) {
  const std::optional<std::string> times = ReadFile(dir + "/times.csv");
  if (!times) {
    fmt::print(stderr, "korvid_field_sweep: cannot read {}/times.csv\n", dir);
    return 1;
  }
  std::optional<std::vector<SweepRow>> rows = ReadCsv(*times);
  if (!rows) {
    fmt::print(stderr, "korvid_field_sweep: {}/times.csv is not a sweep's table\n", dir);
    return 1;
  }
  // Counts may be absent, and then the tables hold times alone. A file that is there but cannot be
  // parsed stops the work.
  if (const std::optional<std::string> counts = ReadFile(dir + "/counts.txt")) {
    std::string error;
    const std::optional<std::vector<SweepRow>> counted = CountRows(*counts, error);
    if (!counted) {
      fmt::print(stderr, "korvid_field_sweep: {}/counts.txt: {}\n", dir, error);
      return 1;
    }
    rows->insert(rows->end(), counted->begin(), counted->end());
  }
  // Without run.txt the info is empty and the run is called "unnamed".
  const auto info = ParseRunInfo(ReadFile(dir + "/run.txt").value_or(""));
  std::string run_name = "unnamed";
  for (const auto& [name, value] : info) {
    if (name == "name") run_name = value;
  }
  std::FILE* csv = std::fopen((dir + "/sweep.csv").c_str(), "w");
  std::FILE* json = std::fopen((dir + "/sweep.json").c_str(), "w");
  if (csv == nullptr || json == nullptr || !MakeDirectory(dir + "/plots")) {
    fmt::print(stderr, "korvid_field_sweep: cannot write into {}\n", dir);
    return 1;
  }
  WriteCsv(csv, *rows);
  WriteJson(json, info, *rows);
  bool written = std::fclose(csv) == 0;
  // The call comes before the && on purpose, here and in the loop below: an earlier failure must
  // not skip closing the JSON or writing the remaining plots.
  written = std::fclose(json) == 0 && written;
  const std::vector<Plot> plots = MakePlots(*rows, run_name);
  for (const Plot& plot : plots)
    written = WriteFile(dir + "/plots/" + plot.file_name, plot.svg) && written;
  if (!written) {
    fmt::print(stderr, "korvid_field_sweep: writing into {} failed\n", dir);
    return 1;
  }
  fmt::print("{0} rows in {1}/sweep.csv and {1}/sweep.json, {2} plots in {1}/plots\n", rows->size(),
             dir, plots.size());
  return 0;
}

}  // namespace
}  // namespace korvid::field

// Picks one of four modes, tested in this order: help, finish, counted, timed. Exit code 2 stands
// for a bad command line or an unknown map name, 1 for files that cannot be read or written.
int main(int argc, char** argv) {
  using namespace korvid::field;
  bool help = false;
  const std::optional<Options> options = Parse(argc, argv, help);
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!options) return 2;
  if (options->finish_dir) return Finish(*options->finish_dir);

  // The form supplies the whole plan first; the options then replace single parts of it, so they
  // work alike with either form.
  SweepPlan plan = PlanFor(options->form);
  if (options->key_sets) {
    plan.key_sets = *options->key_sets;
    // The same choice governs the timed and the counted part, so that their rows cover the same
    // key sets.
    plan.count_key_sets = *options->key_sets;
    for (const KeyPattern pattern : plan.key_sets) {
      // A plan may come without crafted sizes. SizesOf would then return an empty list for a
      // crafted set named on the command line, and none of its cells would run. The counted limit
      // is set to 5000 to let the largest of these sizes through.
      if (IsCrafted(pattern) && plan.crafted_sizes.empty()) {
        plan.crafted_sizes = {1000, 2000, 5000};
        plan.count_max_crafted_size = 5000;
      }
    }
  }
  if (options->rounds) plan.rounds = *options->rounds;
  if (options->sizes) {
    // With fixed sizes GrowthPoints answers an empty list, and sets that are not crafted use
    // exactly these sizes. The counted limit is raised to the largest one, as RunCountedSweep
    // drops sizes above it; it is never lowered.
    plan.fixed_sizes = *options->sizes;
    plan.count_max_size = std::max(
        plan.count_max_size, *std::max_element(options->sizes->begin(), options->sizes->end()));
  }

  // Handles a single map and returns before a directory is made or the thread is pinned. The names
  // and operation counts go to stdout.
  if (options->count_map) {
    for (const SweepMap& map : SweepMaps()) {
      if (map.short_name == *options->count_map) {
        RunCountedSweep(plan, map, stdout);
        return 0;
      }
    }
    fmt::print(stderr, "korvid_field_sweep: no map named '{}' (IntMap, absl, boost, dense, std)\n",
               *options->count_map);
    return 2;
  }

  // Made before the sweep, so that a bad path is reported at once and not after a long run.
  if (!MakeDirectory(options->out)) {
    fmt::print(stderr, "korvid_field_sweep: cannot make {}\n", options->out);
    return 1;
  }
  // Every map and round on one processor, so that the ratios compare them
  // on the same caches and clock.
  const int processor = platform::CurrentProcessor();
  // A negative number skips the pinning. Failing to pin does not stop the run; run.txt records it,
  // so that a reader can weigh the times.
  const bool pinned = processor >= 0 && platform::PinCurrentThreadTo(processor);
  const std::vector<std::int64_t> growth_points = GrowthPoints(plan);
  // Taken before the timed sweep, so that the load average does not include the sweep's own work.
  std::string info = RunInfo(*options, plan, growth_points);
  info += pinned ? fmt::format("pinned to processor\t{}\n", processor)
                 : std::string("pinned to processor\tnone (the system refused)\n");
  // Progress goes to stderr, which leaves stdout to the closing summary.
  const std::vector<SweepRow> rows = RunTimedSweep(plan, growth_points, stderr);
  // Opened only now because "w" empties the file: a sweep that is interrupted leaves an earlier
  // times.csv as it was.
  std::FILE* out = std::fopen((options->out + "/times.csv").c_str(), "w");
  if (out == nullptr) {
    fmt::print(stderr, "korvid_field_sweep: cannot write {}/times.csv\n", options->out);
    return 1;
  }
  WriteCsv(out, rows);
  const bool closed = std::fclose(out) == 0;
  // run.txt is written only once times.csv has closed without error. A later --finish on this
  // directory reads both.
  if (!closed || !WriteFile(options->out + "/run.txt", info)) {
    fmt::print(stderr, "korvid_field_sweep: writing into {} failed\n", options->out);
    return 1;
  }
  fmt::print("{} rows in {}/times.csv\n", rows.size(), options->out);
  return 0;
}
