#include "runner/cli/usage.h"

#include <gtest/gtest.h>

#include <string>

#include "runner/cli/option_table.h"

namespace runner {
namespace {

// Each usage line below begins with four spaces and a tab.
constexpr const char* kUsageOfProg = R"(Usage of prog:
  -test.bench regexp
    	run only benchmarks matching regexp
  -test.benchmem
    	print memory allocations for benchmarks
  -test.benchtime d
    	run each benchmark for duration d or N times if `d` is of the form Nx (default 1s)
  -test.blockprofile file
    	accepted for compatibility; no blocking profile of the program's tasks is written to file
  -test.blockprofilerate rate
    	set blocking profile rate (accepted for compatibility; this program keeps no blocking profile) (default 1)
  -test.count n
    	run tests and benchmarks n times (default 1)
  -test.coverprofile file
    	refused: this program is not built with coverage, so it writes no coverage profile to file
  -test.cpu list
    	comma-separated list of cpu counts to run each test with
  -test.cpuprofile file
    	write a cpu profile to file
  -test.failfast
    	do not start new tests after the first test failure
  -test.fullpath
    	show full file names in error messages
  -test.fuzz regexp
    	needs -test.fuzzcachedir; this program has no fuzz targets, so regexp matches none and the tests run as usual
  -test.fuzzcachedir string
    	directory where interesting fuzzing inputs are stored (for use only by the build tool that drives the program; this program has no fuzz targets)
  -test.fuzzminimizetime value
    	accepted for compatibility; this program has nothing to minimize (default 1m0s)
  -test.fuzztime value
    	accepted for compatibility; this program has nothing to fuzz
  -test.fuzzworker
    	coordinate with the parent process to fuzz random values (for use only by the build tool that drives the program; when set, nothing runs)
  -test.gocoverdir string
    	refused: this program is not built with coverage, so it writes no coverage files to this directory
  -test.list regexp
    	list tests, examples, and benchmarks matching regexp then exit
  -test.memprofile file
    	write an allocation profile to file
  -test.memprofilerate rate
    	set memory allocation profiling rate (mean bytes between the samples of -test.memprofile; 0 or below: 524288, 1: every allocation)
  -test.mutexprofile string
    	accepted for compatibility; no mutex contention profile is written to the named file
  -test.mutexprofilefraction int
    	accepted for compatibility; this program samples no mutex contention (default 1)
  -test.outputdir dir
    	write profiles to dir
  -test.paniconexit0
    	panic on a call of exit with status 0 during the run
  -test.parallel n
    	must be at least 1; tests run one at a time whatever n is (default 8)
  -test.run regexp
    	run only tests and examples matching regexp
  -test.short
    	accepted for compatibility; nothing in this program reads it
  -test.shuffle string
    	randomize the execution order of tests and benchmarks (default "off")
  -test.skip regexp
    	do not list or run tests matching regexp
  -test.testlogfile file
    	test action log file (for use only by the build tool that drives the program; no log is written)
  -test.timeout d
    	panic test binary after duration d (default 0, timeout disabled)
  -test.trace file
    	write an execution trace to file
  -test.v
    	verbose: print additional output
)";

TEST(UsageTextTest, ListsEveryOptionSortedWithValueNamesAndDefaults) {
  EXPECT_EQ(UsageText("prog", 8), kUsageOfProg);
}

TEST(UsageTextTest, PrintsTheProgramNameAndProcessorLimitAsGiven) {
  const std::string usage = UsageText("./bin/lab test", 3);
  EXPECT_EQ(usage.rfind("Usage of ./bin/lab test:\n", 0), 0u);
  EXPECT_NE(usage.find("must be at least 1; tests run one at a time whatever n is (default 3)\n"),
            std::string::npos);
}

TEST(OptionTableTest, HoldsTheOptionsInRegistrationOrderWithTheirValueNames) {
  const char* const expected[kOptionCount][2] = {
      {"test.short", ""},
      {"test.failfast", ""},
      {"test.outputdir", "dir"},
      {"test.v", ""},
      {"test.count", "n"},
      {"test.coverprofile", "file"},
      {"test.gocoverdir", "string"},
      {"test.list", "regexp"},
      {"test.run", "regexp"},
      {"test.skip", "regexp"},
      {"test.memprofile", "file"},
      {"test.memprofilerate", "rate"},
      {"test.cpuprofile", "file"},
      {"test.blockprofile", "file"},
      {"test.blockprofilerate", "rate"},
      {"test.mutexprofile", "string"},
      {"test.mutexprofilefraction", "int"},
      {"test.paniconexit0", ""},
      {"test.trace", "file"},
      {"test.timeout", "d"},
      {"test.cpu", "list"},
      {"test.parallel", "n"},
      {"test.testlogfile", "file"},
      {"test.shuffle", "string"},
      {"test.fullpath", ""},
      {"test.bench", "regexp"},
      {"test.benchmem", ""},
      {"test.benchtime", "d"},
      {"test.fuzz", "regexp"},
      {"test.fuzztime", "value"},
      {"test.fuzzminimizetime", "value"},
      {"test.fuzzcachedir", "string"},
      {"test.fuzzworker", ""},
  };
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    EXPECT_EQ(OptionTable()[i].name, expected[i][0]) << "row " << i + 1;
    EXPECT_EQ(UnquoteUsage(OptionTable()[i]).value_name, expected[i][1]) << expected[i][0];
    EXPECT_EQ(FindOption(expected[i][0]), &OptionTable()[i]);
  }
  EXPECT_EQ(FindOption("test.V"), nullptr);
  EXPECT_EQ(FindOption("test"), nullptr);
}

TEST(OptionTableTest, TextFormsFollowTheKinds) {
  RunOptions options = DefaultRunOptions(8);
  options.verbosity = Verbosity::kFramed;
  options.benchtime = DurationOrCount{0, 100};
  options.timeout_ns = 90'000'000'000;
  options.memprofilerate = -5;
  EXPECT_EQ(ValueText(*FindOption("test.v"), options), "test2json");
  EXPECT_EQ(ValueText(*FindOption("test.benchtime"), options), "100x");
  EXPECT_EQ(ValueText(*FindOption("test.timeout"), options), "1m30s");
  EXPECT_EQ(ValueText(*FindOption("test.memprofilerate"), options), "-5");
  EXPECT_EQ(ValueText(*FindOption("test.fuzzminimizetime"), options), "1m0s");
  EXPECT_EQ(ValueText(*FindOption("test.shuffle"), options), "off");
  options.verbosity = Verbosity::kVerbose;
  EXPECT_EQ(ValueText(*FindOption("test.v"), options), "true");
}

}  // namespace
}  // namespace runner
