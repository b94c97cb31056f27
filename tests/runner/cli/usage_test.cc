/*
 * Checks the usage text and the option table behind it. The listing is compared with a golden file
 * for a limit of one processor, and the table is compared row by row with names and value names
 * written out here. The last test sets fields of a RunOptions and reads them back as text through
 * the table rows.
 */
#include "runner/cli/usage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runner/cli/option_table.h"

namespace runner {
namespace {

// The whole listing for one processor at start, as a reader can check it
// line by line against the option table (each text line begins with four
// spaces and a tab).
std::string GoldenListing() {
  // The macro holds the path of the golden file. If the file cannot be opened the text stays
  // empty, which the caller tests for first so that the failure names the path.
  std::ifstream in(KORVID_USAGE_GOLDEN);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UsageTextTest, ListsEveryOptionSortedWithValueNamesAndDefaults) {
  const std::string golden = GoldenListing();
  ASSERT_FALSE(golden.empty()) << KORVID_USAGE_GOLDEN;
  EXPECT_EQ(UsageText("prog", 1), "Usage of prog:\n" + golden);
}

TEST(UsageTextTest, PrintsTheProgramNameAndProcessorLimitAsGiven) {
  const std::string usage = UsageText("./bin/lab test", 3);
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(usage.rfind("Usage of ./bin/lab test:\n", 0), 0u);
  EXPECT_NE(usage.find("run at most n tests in parallel (default 3)\n"), std::string::npos);
}

TEST(OptionTableTest, HoldsTheOptionsInRegistrationOrderWithTheirValueNames) {
  // The array is sized by kOptionCount, so a surplus row here does not compile, and a missing one
  // leaves null pointers that the loop below would use. Add a row here whenever the table gains
  // one.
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
    // The pointers are compared, so the lookup must return the table's own row and not an equal
    // one elsewhere.
    EXPECT_EQ(FindOption(expected[i][0]), &OptionTable()[i]);
  }
  // Names match in full and by case; a mere prefix finds nothing.
  EXPECT_EQ(FindOption("test.V"), nullptr);
  EXPECT_EQ(FindOption("test"), nullptr);
}

TEST(OptionTableTest, TextFormsFollowTheKinds) {
  // 90'000'000'000 ns print as "1m30s", and a benchtime of 0 ns with a count of 100 prints as
  // "100x". Options left alone, such as fuzzminimizetime and shuffle, show their defaults.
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
