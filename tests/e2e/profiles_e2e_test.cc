// The profile options seen from outside: each profile and the trace are
// written and read back with their real readers (google-pprof for the CPU
// and allocation profiles, a JSON parse of the trace), and a profile that
// cannot be written is reported and fails the run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/json_value.h"
#include "tests/support/subprocess.h"

namespace {

using testsupport::JsonValue;
using testsupport::MaskDurations;
using testsupport::MaskNumbers;
using testsupport::ProcessResult;
using testsupport::RunProcess;

// A fresh directory for one test's files, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvid-profiles-XXXXXX");
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Measured numbers masked and the blanks that align them collapsed, for
// comparing a report with the same run's report without the options.
std::string Shape(const std::string& text) {
  return std::regex_replace(MaskNumbers(text), std::regex("[ \t]+"), " ");
}

// Whether bytes are a whole CPU profile in gperftools' format: the header
// words, sample records, the end marker, then the process's mappings
// (which name the program).
bool IsCompleteCpuProfile(const std::string& bytes, const std::string& program) {
  std::vector<std::uint64_t> words(bytes.size() / 8);
  std::memcpy(words.data(), bytes.data(), words.size() * 8);
  if (words.size() < 8 || words[0] != 0 || words[1] != 3 || words[2] != 0 || words[4] != 0) {
    return false;
  }
  for (std::size_t i = 5; i + 2 < words.size(); i += 2 + words[i + 1]) {
    if (words[i] == 0 && words[i + 1] == 1 && words[i + 2] == 0) {
      return bytes.find(program, (i + 3) * 8) != std::string::npos;
    }
  }
  return false;
}

// google-pprof's report, with the lines it writes about the files it reads.
std::string Pprof(const std::vector<std::string>& args) {
  const ProcessResult r = RunProcess(GOOGLE_PPROF_PATH, args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out + r.err;
}

// The line of a `google-pprof --text` report for a function, or "".
std::string ReportLine(const std::string& report, const std::string& function) {
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() >= function.size() &&
        line.compare(line.size() - function.size(), function.size(), function) == 0) {
      return line;
    }
  }
  return "";
}

// The cumulative column (the fourth number) of a --text report line.
double CumulativeOf(const std::string& line) {
  std::istringstream fields(line);
  std::string flat, flat_pct, sum_pct, cum;
  fields >> flat >> flat_pct >> sum_pct >> cum;
  return std::stod(cum);
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

TEST(CpuProfile, LookupBenchmarkShowsTheMapLookupFromTaskThreads) {
  ScratchDir dir;
  const std::string profile = dir / "cpu.out";
  const ProcessResult r = RunProcess(
      KORVID_LAB_PATH, {"-test.run=^$", "-test.bench=Lookup", "-test.cpuprofile=" + profile});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Shape(r.out).substr(Shape(r.out).find("BenchmarkLookup")),
            "BenchmarkLookup-N N N ns/op\nPASS\n");

  const std::string report = Pprof({"--text", KORVID_LAB_PATH, profile});
  const std::smatch total = [&] {
    std::smatch m;
    std::regex_search(report, m, std::regex("Total: ([0-9]+) samples"));
    return m;
  }();
  ASSERT_FALSE(total.empty()) << report;
  // When every sample has the same stack, pprof drops the frames they all
  // share from its table and says so instead.
  EXPECT_TRUE(ReportLine(report, "runner::BenchContext::Call") != "" ||
              report.find("Removing runner::BenchContext::Call from all stack traces") !=
                  std::string::npos)
      << report;
  if (kUnderThreadSanitizer) {
    // The thread sanitizer holds asynchronous signals back until its own
    // code lets them through: a few samples arrive, mostly inside it, too
    // few to rank the lab's functions.
    EXPECT_GE(std::stoi(total[1]), 1) << report;
    return;
  }
  EXPECT_GE(std::stoi(total[1]), 5) << report;
  // The lookup loop or the map's lookup inlined into it leads the flat
  // column: it runs only on the benchmark's task, so that task's samples
  // are in the profile.
  const std::size_t first_entry = report.find('\n', report.find("Total:")) + 1;
  const std::string top3 = report.substr(
      first_entry,
      report.find('\n', report.find('\n', report.find('\n', first_entry) + 1) + 1) - first_entry);
  // With line information (a RelWithDebInfo build) the inlined map lookup
  // shows as a function of its own.
  EXPECT_TRUE(top3.find("korvid::LookupSum") != std::string::npos ||
              top3.find("korvid::map_internal::IntTable::Get") != std::string::npos)
      << report;
}

TEST(AllocationProfile, RetentionShowsSegmentsUnderFilledMapAsTheTestLogsThem) {
  ScratchDir dir;
  const std::string profile = dir / "mem.out";
  const ProcessResult r = RunProcess(
      KORVID_LAB_PATH,
      {"-test.run=Retention", "-test.v", "-test.memprofilerate=1", "-test.memprofile=" + profile});
  ASSERT_EQ(r.status, 0) << r.err;
  std::smatch logged;
  ASSERT_TRUE(std::regex_search(r.out, logged, std::regex(R"(filled +\+ *([0-9]+) MiB)"))) << r.out;
  const double filled_mib = std::stod(logged[1]);
  EXPECT_EQ(ReadFile(profile).rfind("heap profile: ", 0), 0u);

  // Everything FilledMap allocated: at least what the test found live after
  // it (the log rounds down to whole MiB), and not much more than one and a
  // half times that (what the map gave back while it grew: below 32
  // segments, each split gives its old segment's region back).
  // google-pprof's MB are MiB.
  const std::string allocated = Pprof({"--text", "--alloc_space", KORVID_LAB_PATH, profile});
  const std::string filled_line = ReportLine(allocated, "korvid::FilledMap");
  ASSERT_NE(filled_line, "") << allocated;
  EXPECT_GE(CumulativeOf(filled_line), filled_mib) << allocated;
  EXPECT_LE(CumulativeOf(filled_line), filled_mib * 1.7 + 1) << allocated;
  // Most of a 2^20-entry map lies in chunks, the rest in page regions.
  const std::string chunk_line = ReportLine(allocated, "korvid::map_internal::TakeChunk");
  const std::string region_line = ReportLine(allocated, "korvid::map_internal::TakeRegion");
  ASSERT_NE(chunk_line, "") << allocated;
  ASSERT_NE(region_line, "") << allocated;
  EXPECT_GE(CumulativeOf(chunk_line), filled_mib * 0.75) << allocated;
  EXPECT_GE(CumulativeOf(chunk_line) + CumulativeOf(region_line), filled_mib * 0.9) << allocated;

  // The map is dropped before the test ends: nothing of it is live.
  const std::string live = Pprof({"--text", "--inuse_space", KORVID_LAB_PATH, profile});
  const std::string live_line = ReportLine(live, "korvid::FilledMap");
  if (!live_line.empty()) {
    EXPECT_LT(CumulativeOf(live_line), 0.1) << live;
  }
}

TEST(AllocationProfile, DefaultRateSamplesTheSegmentChunks) {
  ScratchDir dir;
  const std::string profile = dir / "mem.out";
  const ProcessResult r =
      RunProcess(KORVID_LAB_PATH, {"-test.run=Retention", "-test.memprofile=" + profile});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "PASS\n");
  EXPECT_EQ(r.err, "");
  const std::string allocated = Pprof({"--text", "--alloc_space", KORVID_LAB_PATH, profile});
  // 2 MiB chunks against one sample per 512 KiB: each is all but certain
  // to be sampled.
  const std::string line = ReportLine(allocated, "korvid::FilledMap");
  ASSERT_NE(line, "") << allocated;
  EXPECT_GT(CumulativeOf(line), 10) << allocated;
}

// The CPU profiler's library allocates its sample buffer (10 MB) through the
// counted allocation; the allocation profile of the same run leaves out
// everything allocated from inside that library.
TEST(AllocationProfile, LeavesOutTheCpuProfilersOwnAllocations) {
  ScratchDir dir;
  const std::string profile = dir / "mem.out";
  const ProcessResult r = RunProcess(
      KORVID_LAB_PATH, {"-test.run=Retention", "-test.memprofilerate=1",
                        "-test.cpuprofile=" + (dir / "cpu.out"), "-test.memprofile=" + profile});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = ReadFile(profile);
  const std::size_t maps_start = text.find("\nMAPPED_LIBRARIES:\n");
  ASSERT_NE(maps_start, std::string::npos) << text;

  std::vector<std::pair<std::uint64_t, std::uint64_t>> profiler_ranges;
  std::istringstream maps(text.substr(maps_start));
  for (std::string line; std::getline(maps, line);) {
    if (line.find("libprofiler") == std::string::npos) continue;
    profiler_ranges.emplace_back(std::stoull(line.substr(0, line.find('-')), nullptr, 16),
                                 std::stoull(line.substr(line.find('-') + 1), nullptr, 16));
  }
  ASSERT_FALSE(profiler_ranges.empty()) << "the profiler library is not mapped";

  std::istringstream samples(text.substr(0, maps_start));
  std::string line;
  std::getline(samples, line);  // the totals
  int sites = 0;
  while (std::getline(samples, line)) {
    ++sites;
    bool inside = false;
    std::istringstream addresses(line.substr(line.find('@') + 1));
    for (std::string address; addresses >> address;) {
      const std::uint64_t pc = std::stoull(address, nullptr, 16);
      for (const auto& [low, high] : profiler_ranges) inside = inside || (low <= pc && pc < high);
    }
    EXPECT_FALSE(inside) << "allocated inside the profiler: " << line;
  }
  EXPECT_GT(sites, 0);
}

// The trace's complete events and the names of its tracks.
struct Trace {
  std::vector<const JsonValue*> spans;
  std::map<double, std::string> track_names;
  JsonValue root;

  std::vector<const JsonValue*> Spans(const std::string& category) const {
    std::vector<const JsonValue*> out;
    for (const JsonValue* e : spans) {
      if (e->Find("cat")->string() == category) out.push_back(e);
    }
    return out;
  }
};

Trace ReadTrace(const std::string& path) {
  Trace trace;
  std::string error;
  std::optional<JsonValue> root = testsupport::ParseJson(ReadFile(path), &error);
  EXPECT_TRUE(root) << error;
  if (!root) return trace;
  trace.root = std::move(*root);
  for (const JsonValue& e : trace.root.Find("traceEvents")->array()) {
    const std::string& ph = e.Find("ph")->string();
    if (ph == "X") trace.spans.push_back(&e);
    if (ph == "M" && e.Find("name")->string() == "thread_name") {
      trace.track_names[e.Find("tid")->number()] = e.Find("args")->Find("name")->string();
    }
  }
  return trace;
}

double Start(const JsonValue* e) { return e->Find("ts")->number(); }
double End(const JsonValue* e) { return Start(e) + e->Find("dur")->number(); }
double Tid(const JsonValue* e) { return e->Find("tid")->number(); }
bool Within(const JsonValue* inner, const JsonValue* outer) {
  return Start(outer) <= Start(inner) && End(inner) <= End(outer);
}
double Arg(const JsonValue* e, const std::string& key) {
  const JsonValue* v = e->Find("args")->Find(key);
  return v == nullptr ? -1 : v->number();
}

TEST(Trace, BenchmarksRunsCallsAndPausesNestOnTheirTracks) {
  ScratchDir dir;
  const std::vector<std::string> args = {"-test.run=^$", "-test.bench=Counted|Allocates",
                                         "-test.benchtime=5x", "-test.count=2", "-test.cpu=1,2"};
  std::vector<std::string> traced = args;
  traced.push_back("-test.trace=" + (dir / "trace.json"));
  const ProcessResult plain = RunProcess(BENCH_FIXTURE_PATH, args);
  const ProcessResult r = RunProcess(BENCH_FIXTURE_PATH, traced);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, plain.err);
  EXPECT_EQ(Shape(r.out), Shape(plain.out));

  const Trace trace = ReadTrace(dir / "trace.json");
  const auto benchmarks = trace.Spans("benchmark");
  const auto runs = trace.Spans("run");
  const auto calls = trace.Spans("call");
  const auto pauses = trace.Spans("clock");
  ASSERT_EQ(benchmarks.size(), 2u);
  EXPECT_EQ(benchmarks[0]->Find("name")->string(), "BenchmarkCounted");
  EXPECT_EQ(benchmarks[1]->Find("name")->string(), "BenchmarkAllocates");
  // Two runs per processor count, named as the report names them.
  std::vector<std::string> run_names;
  for (const JsonValue* run : runs) run_names.push_back(run->Find("name")->string());
  EXPECT_EQ(run_names, (std::vector<std::string>{"BenchmarkCounted", "BenchmarkCounted",
                                                 "BenchmarkCounted-2", "BenchmarkCounted-2",
                                                 "BenchmarkAllocates", "BenchmarkAllocates",
                                                 "BenchmarkAllocates-2", "BenchmarkAllocates-2"}));
  for (const JsonValue* run : runs) {
    EXPECT_EQ(Arg(run, "iterations"), 5);
    EXPECT_EQ(trace.track_names.at(Tid(run)), "main");
    const bool in_benchmark = std::any_of(benchmarks.begin(), benchmarks.end(), [&](auto* b) {
      return Within(run, b) &&
             b->Find("name")->string() ==
                 run->Find("name")->string().substr(0, b->Find("name")->string().size());
    });
    EXPECT_TRUE(in_benchmark) << run->Find("name")->string();
  }
  // The tasks of each run are on tracks named after the run and its
  // repetition.
  std::map<const JsonValue*, std::string> run_tracks;
  std::map<std::string, int> repetitions;
  for (const JsonValue* run : runs) {
    const std::string& name = run->Find("name")->string();
    run_tracks[run] = name + " #" + std::to_string(++repetitions[name]);
  }
  // Counted form: each run is a preliminary call of 1 and a call of 5.
  // Self-sizing form: each run is one call whose loop runs 5 iterations,
  // pausing the clock once in each.
  int counted_ones = 0, counted_fives = 0, loops = 0;
  std::set<std::string> call_tracks;
  for (const JsonValue* call : calls) {
    const std::string& name = call->Find("name")->string();
    std::vector<const JsonValue*> around;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(around),
                 [&](auto* run) { return Within(call, run); });
    ASSERT_EQ(around.size(), 1u) << name;
    EXPECT_EQ(trace.track_names.at(Tid(call)), run_tracks[around[0]]);
    call_tracks.insert(trace.track_names.at(Tid(call)));
    if (name == "BenchmarkCounted") {
      if (Arg(call, "n") == 1) ++counted_ones;
      if (Arg(call, "n") == 5) ++counted_fives;
    } else {
      EXPECT_EQ(Arg(call, "n"), 1);
      EXPECT_EQ(Arg(call, "iterations"), 5);
      ++loops;
      EXPECT_EQ(std::count_if(pauses.begin(), pauses.end(),
                              [&](auto* p) { return Tid(p) == Tid(call) && Within(p, call); }),
                5);
    }
  }
  EXPECT_EQ(counted_ones, 4);
  EXPECT_EQ(counted_fives, 4);
  EXPECT_EQ(loops, 4);
  EXPECT_EQ(pauses.size(), 20u);
  EXPECT_EQ(call_tracks,
            (std::set<std::string>{"BenchmarkCounted #1", "BenchmarkCounted #2",
                                   "BenchmarkCounted-2 #1", "BenchmarkCounted-2 #2",
                                   "BenchmarkAllocates #1", "BenchmarkAllocates #2",
                                   "BenchmarkAllocates-2 #1", "BenchmarkAllocates-2 #2"}));
}

// Each benchmark span names the processor the phase measures on; every
// call and every run ran there, and each run carries the probe figures
// taken before and after it (the fixture's probes read a steady 0.5 ns).
TEST(Trace, EveryCallRunsOnThePhasesProcessorAndEveryRunHasItsProbes) {
  ScratchDir dir;
  const ProcessResult r =
      RunProcess(BENCH_FIXTURE_PATH,
                 {"-test.run=^$", "-test.bench=Counted|^BenchmarkLoop$", "-test.benchtime=5x",
                  "-test.count=3", "-test.cpu=1,2", "-test.trace=" + (dir / "trace.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Trace trace = ReadTrace(dir / "trace.json");
  const auto benchmarks = trace.Spans("benchmark");
  ASSERT_EQ(benchmarks.size(), 2u);
  const double processor = Arg(benchmarks[0], "processor");
  EXPECT_GE(processor, 0);
  EXPECT_EQ(Arg(benchmarks[1], "processor"), processor);
  const auto runs = trace.Spans("run");
  EXPECT_EQ(runs.size(), 12u);
  for (const JsonValue* run : runs) {
    EXPECT_EQ(Arg(run, "processor"), processor) << run->Find("name")->string();
    EXPECT_EQ(Arg(run, "probe_before_ps"), 500) << run->Find("name")->string();
    EXPECT_EQ(Arg(run, "probe_after_ps"), 500) << run->Find("name")->string();
  }
  const auto calls = trace.Spans("call");
  EXPECT_EQ(calls.size(), 18u);  // two per counted run, one per self-sizing run
  for (const JsonValue* call : calls) EXPECT_EQ(Arg(call, "processor"), processor);
}

TEST(Trace, EachTestIsASpanOnItsOwnTrack) {
  ScratchDir dir;
  const ProcessResult r = RunProcess(
      TEST_FIXTURE_PATH, {"-test.run=TestPass|TestFail", "-test.trace=" + (dir / "trace.json")});
  EXPECT_EQ(r.status, 1);
  // The trace leaves the report as it is, up to the tests' measured durations.
  EXPECT_EQ(MaskDurations(RunProcess(TEST_FIXTURE_PATH, {"-test.run=TestPass|TestFail"}).out),
            MaskDurations(r.out));
  const Trace trace = ReadTrace(dir / "trace.json");
  const auto tests = trace.Spans("test");
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0]->Find("name")->string(), "TestPass");
  EXPECT_EQ(tests[0]->Find("args")->Find("status")->string(), "PASS");
  EXPECT_EQ(tests[1]->Find("name")->string(), "TestFail");
  EXPECT_EQ(tests[1]->Find("args")->Find("status")->string(), "FAIL");
  EXPECT_LE(End(tests[0]), Start(tests[1]));
  for (const JsonValue* test : tests) {
    EXPECT_EQ(trace.track_names.at(Tid(test)), test->Find("name")->string());
  }
  EXPECT_NE(Tid(tests[0]), Tid(tests[1]));
}

// Where the alarm ends the run, the profiles and the trace are written
// before the crash report, and the trace shows the test it cut short.
TEST(Profiles, AlarmWritesEveryProfileBeforeTheCrashReport) {
  ScratchDir dir;
  const ProcessResult r = RunProcess(
      TEST_FIXTURE_PATH,
      {"-test.run=TestPass|TestSlow", "-test.timeout=1s", "-test.trace=" + (dir / "trace.json"),
       "-test.cpuprofile=" + (dir / "cpu.out"), "-test.memprofile=" + (dir / "mem.out")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("panic: test timed out after 1s\n\trunning tests:\n\t\tTestSlow (1s)\n", 0),
            0u)
      << r.err;

  const Trace trace = ReadTrace(dir / "trace.json");
  const auto tests = trace.Spans("test");
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0]->Find("args")->Find("status")->string(), "PASS");
  EXPECT_EQ(tests[1]->Find("name")->string(), "TestSlow");
  EXPECT_EQ(Arg(tests[1], "unfinished"), 1);
  const auto alarm = trace.Spans("alarm");
  ASSERT_EQ(alarm.size(), 1u);
  EXPECT_EQ(alarm[0]->Find("name")->string(), "test timed out after 1s");
  EXPECT_EQ(trace.track_names.at(Tid(alarm[0])), "alarm");
  EXPECT_NEAR(alarm[0]->Find("dur")->number(), 1e6, 2e5);
  EXPECT_TRUE(Within(alarm[0], tests[1]) || End(alarm[0]) <= End(tests[1]));

  // The tests sleep, so the CPU profile may hold no sample; it is whole all
  // the same, and google-pprof reads both profiles.
  EXPECT_TRUE(IsCompleteCpuProfile(ReadFile(dir / "cpu.out"), TEST_FIXTURE_PATH));
  Pprof({"--text", TEST_FIXTURE_PATH, dir / "cpu.out"});
  const std::string mem = ReadFile(dir / "mem.out");
  EXPECT_EQ(mem.rfind("heap profile: ", 0), 0u) << mem;
  EXPECT_NE(mem.find("\nMAPPED_LIBRARIES:\n"), std::string::npos);
  EXPECT_NE(mem.find(TEST_FIXTURE_PATH), std::string::npos);
  Pprof({"--text", TEST_FIXTURE_PATH, dir / "mem.out"});
}

TEST(Profiles, RelativeNamesGoToTheOutputDirectory) {
  ScratchDir dir;
  ScratchDir elsewhere;
  const ProcessResult r = RunProcess(
      KORVID_LAB_PATH, {"-test.run=Order", "-test.outputdir=" + dir.path(), "-test.trace=t.json",
                        "-test.memprofile=m.out", "-test.cpuprofile=" + (elsewhere / "c.out")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "PASS\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(std::filesystem::exists(dir / "t.json"));
  EXPECT_TRUE(std::filesystem::exists(dir / "m.out"));
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "c.out"));
  EXPECT_FALSE(std::filesystem::exists(dir / "c.out"));
}

// Two options on one file: refused before anything runs, and nothing is
// written there.
TEST(Profiles, TwoOptionsOnOneFileAreRefusedAtStart) {
  ScratchDir dir;
  const std::string x = dir / "x";
  const ProcessResult r =
      RunProcess(KORVID_LAB_PATH, {"-test.trace=" + x, "-test.cpuprofile=" + dir.path() + "/./x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "testing: -test.cpuprofile (" + dir.path() + "/./x) and -test.trace (" + x +
                       ") name the same file\n");
  EXPECT_FALSE(std::filesystem::exists(x));
}

// A link to a file that does not exist yet names that file: writing through
// the link would create it, and the later write would replace the profile.
TEST(Profiles, ALinkToAFileNotYetWrittenClashesWithThatFile) {
  ScratchDir dir;
  const std::string x = dir / "x";
  std::filesystem::create_symlink("x", dir / "lnk");
  std::filesystem::create_symlink(dir / "lnk", dir / "lnk2");
  const ProcessResult r =
      RunProcess(KORVID_LAB_PATH,
                 {"-test.run=Order", "-test.cpuprofile=" + (dir / "lnk"), "-test.trace=" + x});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "testing: -test.cpuprofile (" + (dir / "lnk") + ") and -test.trace (" + x +
                       ") name the same file\n");
  EXPECT_FALSE(std::filesystem::exists(x));

  // A chain of links, and the link as the later option.
  const ProcessResult chained =
      RunProcess(KORVID_LAB_PATH,
                 {"-test.run=Order", "-test.memprofile=" + x, "-test.trace=" + (dir / "lnk2")});
  EXPECT_EQ(chained.status, 2);
  EXPECT_EQ(chained.err, "testing: -test.memprofile (" + x + ") and -test.trace (" +
                             (dir / "lnk2") + ") name the same file\n");
  EXPECT_FALSE(std::filesystem::exists(x));
}

// A profile that cannot be written: the report stays as it is, standard
// error names the file and the reason, and a passed run ends with status 2.
TEST(Profiles, UnwritableFilesAreReportedAndFailThePass) {
  ScratchDir dir;
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-test.cpuprofile=/dev/full"},
       "testing: cannot write cpu profile to /dev/full: No space left on device\n"},
      {{"-test.memprofile=" + (dir / "missing/m.out")},
       "testing: cannot write allocation profile to " + (dir / "missing/m.out") +
           ": No such file or directory\n"},
      {{"-test.trace=" + dir.path()},
       "testing: cannot write trace to " + dir.path() + ": Is a directory\n"},
      {{"-test.outputdir=" + (dir / "missing"), "-test.trace=t.json"},
       "testing: cannot write trace to " + (dir / "missing/t.json") +
           ": No such file or directory\n"},
      {{"-test.trace=/dev/full", "-test.cpuprofile=" + (dir / "c.out")},
       "testing: cannot write trace to /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-test.run=Order"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProcessResult r = RunProcess(KORVID_LAB_PATH, args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "PASS\n");
    EXPECT_EQ(r.err, c.message);
  }
  // The other profile of the last case is still written.
  EXPECT_TRUE(IsCompleteCpuProfile(ReadFile(dir / "c.out"), KORVID_LAB_PATH));

  // In framed mode too the message goes to standard error: on standard
  // output it would follow the end line, outside the framed report.
  const ProcessResult framed = RunProcess(
      KORVID_LAB_PATH, {"-test.run=Order", "-test.v=test2json", "-test.trace=/dev/full"});
  EXPECT_EQ(framed.status, 2);
  EXPECT_TRUE(framed.out.ends_with("\n\x16PASS\n")) << framed.out;
  EXPECT_EQ(framed.err, "testing: cannot write trace to /dev/full: No space left on device\n");

  // A failed run keeps status 1.
  const ProcessResult failed =
      RunProcess(TEST_FIXTURE_PATH, {"-test.run=TestFail", "-test.trace=/dev/full"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "testing: cannot write trace to /dev/full: No space left on device\n");
}

}  // namespace
