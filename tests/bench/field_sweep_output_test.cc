// The field sweep's tables: a small sweep, then its finishing step with a
// made-up count file, and the CSV and JSON checked for their shape: every
// map has a row for every workload at every size, supported workloads with
// figures, and a map without erase marked "unsupported" for the erasing
// workloads, with no figure (never a zero).
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "map/int_map.h"
#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

// Holds when Erase can be called with a 64-bit key; what it returns does not matter.
template <class Map>
concept Erases = requires(Map& map) {
  map.Erase(std::int64_t{0});
};
// Settled at compile time from the real class, so the expectations below follow IntMap if it gains
// or loses Erase.
constexpr bool kIntMapErases = Erases<korvid::IntMap>;

// The names as the tables and plot labels spell them. The count file uses a shorter one, "boost",
// for the third.
const std::vector<std::string> kMaps = {"IntMap", "absl::flat_hash_map",
                                        "boost::unordered_flat_map", "google::dense_hash_map",
                                        "std::unordered_map"};
// Each of these must have an "ns/op" row for each map at both sizes.
const std::vector<std::string> kTimedWorkloads = {"insert",
                                                  "insert_hint",
                                                  "hit",
                                                  "miss",
                                                  "walk",
                                                  "erase",
                                                  "walk_after_erase",
                                                  "hit_before_churn",
                                                  "miss_before_churn",
                                                  "churn",
                                                  "hit_after_churn",
                                                  "miss_after_churn"};
// A subset of kTimedWorkloads: the lookups around churn count as erasing too, so a map without
// Erase has no figures for them either.
const std::set<std::string> kErasing = {
    "erase", "walk_after_erase", "hit_before_churn", "miss_before_churn",
    "churn", "hit_after_churn",  "miss_after_churn"};
// The tests below pick fields by position: 0 to 4 identify the row, 5 is the status, 6 to 8 are
// median, low and high, 9 to 11 the ratios, 12 what they are against, 13 the rounds and 14 the
// note. A column moved here means changing those indexes too.
constexpr const char* kHeader =
    "key_set,workload,map,entries,unit,status,median,low,high,ratio,ratio_low,ratio_high,"
    "ratio_against,rounds,note";

// std::getline reports no empty part after a final separator, so that part is added by hand:
// "a,b," gives "a", "b" and "". Without it a row with an empty note would come out one field short
// of 15. A text ending in a newline therefore yields an empty last line, which callers skip.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// A file that cannot be opened reads as an empty string, so callers have to check the content.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One small sweep, made once for every test of the suite.
class FieldSweepOutput : public testing::Test {
 protected:
  // The process id in the directory name keeps test processes running at the same time out of each
  // other's files.
  static void SetUpTestSuite() {
    dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                     ("korvid_field_sweep_test." + std::to_string(getpid())));
    std::filesystem::create_directories(*dir_);
    // Step one times the maps and leaves its results in dir_. The two sizes and two rounds given
    // here are the ones the tests expect in the rows.
    const ProcessResult timed =
        RunProcess(KORVID_FIELD_SWEEP_PATH, {"--quick", "--sizes=1024,3000", "--rounds=2",
                                             "--run-name=test", "--out=" + dir_->string()});
    ASSERT_EQ(timed.status, 0) << timed.err;
    // Counts of two workloads as the counting script writes them: totals,
    // with the operation count first.
    std::ofstream(*dir_ / "counts.txt") << "random/IntMap/1024/miss\t1024\t61440\t10\t2\t700\n"
                                           "random/boost/1024/erase\t900\t66600\t9\t0\t9\n";
    // Step two has to follow both the timing run and the count file, because it combines them into
    // the sweep.csv, sweep.json and plots that the tests read.
    const ProcessResult finished =
        RunProcess(KORVID_FIELD_SWEEP_PATH, {"--finish=" + dir_->string()});
    ASSERT_EQ(finished.status, 0) << finished.err;
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir_);
    delete dir_;
  }
  // Allocated in SetUpTestSuite and freed in TearDownTestSuite; the tests in between just read the
  // files under it.
  static std::filesystem::path* dir_;
};
std::filesystem::path* FieldSweepOutput::dir_ = nullptr;

TEST_F(FieldSweepOutput, CsvHasEveryWorkloadOfEveryMapAndMarksMissingErase) {
  const std::vector<std::string> lines = Split(Read(*dir_ / "sweep.csv"), '\n');
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0], kHeader);
  // (map, workload, entries, unit) -> the row's fields.
  std::map<std::tuple<std::string, std::string, std::string, std::string>, std::vector<std::string>>
      rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::vector<std::string> f = Split(lines[i], ',');
    ASSERT_EQ(f.size(), 15u) << lines[i];
    EXPECT_EQ(f[0], "random") << lines[i];
    const auto key = std::make_tuple(f[2], f[1], f[3], f[4]);
    // Checked before the assignment, which would silently replace the earlier row.
    EXPECT_FALSE(rows.contains(key)) << "twice: " << lines[i];
    rows[key] = f;
  }
  for (const std::string entries : {"1024", "3000"}) {
    for (const std::string& map : kMaps) {
      // IntMap is the one map whose erase support may vary; the peers are expected to have figures
      // for each workload.
      const bool erases = map != "IntMap" || kIntMapErases;
      for (const std::string& workload : kTimedWorkloads) {
        const auto found = rows.find(std::make_tuple(map, workload, entries, "ns/op"));
        ASSERT_NE(found, rows.end()) << map << " " << workload << " " << entries;
        const std::vector<std::string>& f = found->second;
        if (kErasing.contains(workload) && !erases) {
          EXPECT_EQ(f[5], "unsupported") << map << " " << workload;
          // Median, low, high and the three ratios must be empty, not zero. The loop then moves
          // on, since std::stod throws on an empty string.
          for (std::size_t i = 6; i <= 11; ++i) EXPECT_EQ(f[i], "") << map << " " << workload;
          continue;
        }
        // Stops the test before std::stod meets an empty figure, and shows the row's note as the
        // reason.
        ASSERT_EQ(f[5], "ok") << map << " " << workload << ": " << f[14];
        const double median = std::stod(f[6]), low = std::stod(f[7]), high = std::stod(f[8]);
        EXPECT_GT(median, 0) << map << " " << workload;
        EXPECT_LE(low, median);
        EXPECT_LE(median, high);
        EXPECT_EQ(f[13], "2");
        // Ratios need IntMap's time of the same round.
        if (!kErasing.contains(workload) || kIntMapErases) {
          // IntMap is measured against the best peer, and each peer against IntMap, so without
          // IntMap's time there is no ratio to check.
          EXPECT_EQ(f[12], map == "IntMap" ? "best peer" : "IntMap") << map << " " << workload;
          EXPECT_GT(std::stod(f[9]), 0);
        }
      }
      for (const std::string memory : {"bytes_held", "bytes_peak"}) {
        const auto found = rows.find(std::make_tuple(map, memory, entries, "bytes/entry"));
        ASSERT_NE(found, rows.end()) << map << " " << memory;
        EXPECT_GE(std::stod(found->second[6]), 8) << map << " " << memory;
      }
    }
  }
  // Counts per operation, and the erasing workloads of a map without erase
  // marked in the counted units too.
  const auto miss = rows.at(std::make_tuple("IntMap", "miss", "1024", "instructions/op"));
  // The count file gives 61440 for 1024 operations, so 61440 / 1024 = 60 per operation.
  EXPECT_EQ(miss[5], "ok");
  EXPECT_EQ(std::stod(miss[6]), 60);
  // The divisor is the operation count, not the number of entries: 66600 / 900 = 74, whereas
  // dividing by 1024 would give about 65. The lookup also shows that "boost" in the count file
  // becomes the full map name.
  EXPECT_EQ(std::stod(rows.at(std::make_tuple("boost::unordered_flat_map", "erase", "1024",
                                              "instructions/op"))[6]),
            74);
  if (!kIntMapErases) {
    // The count file has no line for this workload, so the row must come from the map's missing
    // support rather than from a count.
    const auto erase = rows.at(std::make_tuple("IntMap", "churn", "1024", "instructions/op"));
    EXPECT_EQ(erase[5], "unsupported");
    EXPECT_EQ(erase[6], "");
  }
}

TEST_F(FieldSweepOutput, JsonHoldsTheSameRowsAndNamesTheRun) {
  boost::json::error_code error;
  const boost::json::value document = boost::json::parse(Read(*dir_ / "sweep.json"), error);
  // Parsing reports through the error code instead of throwing, so a malformed document fails here
  // with its message.
  ASSERT_FALSE(error) << error.message();
  EXPECT_EQ(document.at("run").at("name").as_string(), "test");
  EXPECT_EQ(document.at("run").at("form").as_string(), "quick");
  const std::vector<std::string> lines = Split(Read(*dir_ / "sweep.csv"), '\n');
  std::size_t csv_rows = 0;
  // Starts after the header and skips the empty part behind the last newline, leaving the data
  // rows to compare with the JSON.
  for (std::size_t i = 1; i < lines.size(); ++i) csv_rows += lines[i].empty() ? 0u : 1u;
  const boost::json::array& rows = document.at("rows").as_array();
  EXPECT_EQ(rows.size(), csv_rows);
  for (const boost::json::value& row : rows) {
    const bool ok = row.at("status").as_string() == "ok";
    // A row that is not "ok" must leave the key out altogether; a null or zero median would fail.
    EXPECT_EQ(row.as_object().contains("median"), ok) << boost::json::serialize(row);
  }
}

TEST_F(FieldSweepOutput, PlotsHaveALinePerMap) {
  const std::string svg = Read(*dir_ / "plots" / "random.miss.ns-op.svg");
  ASSERT_FALSE(svg.empty());
  // The leading ">" ties the match to the start of an element's text, so the name must begin a
  // label.
  for (const std::string& map : kMaps) EXPECT_NE(svg.find(">" + map), std::string::npos) << map;
  std::size_t paths = 0;
  // Counts each "<path" in the file, resuming one character past the last match. A path drawn for
  // anything but a map's line, such as an axis, would break the equality below.
  for (std::size_t at = svg.find("<path"); at != std::string::npos;
       at = svg.find("<path", at + 1)) {
    ++paths;
  }
  EXPECT_EQ(paths, kMaps.size());
  const std::string churn = Read(*dir_ / "plots" / "random.churn.ns-op.svg");
  if (!kIntMapErases) {
    // The label says why the map has no line in this plot.
    EXPECT_NE(churn.find("IntMap (no erase)"), std::string::npos);
  }
}

// One refused command line: its arguments, the exit status, and a piece of text that standard
// error must contain.
struct BadCall {
  std::vector<std::string> args;
  int status;
  std::string message;
};

TEST(FieldSweepCommandLine, RefusesWhatItCannotDo) {
  // Arguments that make no sense end with status 2; a well-formed request whose input file cannot
  // be read ends with 1.
  const std::vector<BadCall> calls = {
      {{"--bogus"}, 2, "unknown argument '--bogus'"},
      {{"--key-sets=random,nope"}, 2, "unknown key set 'nope'"},
      {{"--rounds=0"}, 2, "--rounds wants 1 to 100"},
      {{"--sizes=1024,x"}, 2, "--sizes wants sizes from 16"},
      {{"--count=hashbrown"}, 2, "no map named 'hashbrown'"},
      {{"--finish=/nonexistent/korvid"}, 1, "cannot read /nonexistent/korvid/times.csv"},
  };
  for (const BadCall& call : calls) {
    const ProcessResult r = RunProcess(KORVID_FIELD_SWEEP_PATH, call.args);
    EXPECT_EQ(r.status, call.status) << call.args[0];
    EXPECT_NE(r.err.find(call.message), std::string::npos) << r.err;
    // Errors belong on standard error alone, so a script reading standard output gets nothing.
    EXPECT_EQ(r.out, "");
  }
  // Help that was asked for is a success and goes to standard output, unlike the refusals above.
  const ProcessResult help = RunProcess(KORVID_FIELD_SWEEP_PATH, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--quick"), std::string::npos);
  EXPECT_NE(help.out.find("--full"), std::string::npos);
}

}  // namespace
