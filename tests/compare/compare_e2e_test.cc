// korvid-compare run as a command on the fixture files under data/: whole
// reports compared with the approved files under data/expected/ (set
// KORVID_UPDATE_GOLDEN=1 to rewrite them, then review the diff), and every
// kind of bad input refused with status 2, a message naming the file and
// line, and nothing on standard output.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

// Must not be empty and should have no slash at the end: Data() adds the slash, and
// WithoutDataDir() replaces exactly this text, so that "/missing.txt" is left after DATA.
const std::string kData = COMPARE_DATA_DIR;

std::string Data(const std::string& name) { return kData + "/" + name; }

// Paths of the data directory vary with the checkout.
std::string WithoutDataDir(std::string text) {
  // The search goes on from the place just replaced, which ends because "DATA" is not itself a
  // match. With an empty kData, find() would match at the same place for ever.
  for (std::size_t at = text.find(kData); at != std::string::npos; at = text.find(kData, at)) {
    text.replace(at, kData.size(), "DATA");
  }
  return text;
}

// A file that cannot be opened gives an empty string and no error, so a missing approved file
// shows up as a difference from the report. Binary mode keeps the bytes as they are.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A test name made of a case's text.
std::string Identifier(const char* text) {
  std::string name;
  // The cast matters: isalnum() is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (const char* c = text; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// One run of the command that must succeed, with the file its standard output has to match byte
// for byte.
struct GoldenCase {
  const char* label;
  std::vector<std::string> args;
  const char* expected;  // file under data/expected/
};

class CompareGoldenTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(CompareGoldenTest, PrintsTheApprovedReport) {
  const GoldenCase& c = GetParam();
  const ProcessResult result = RunProcess(KORVID_COMPARE_PATH, c.args);
  // Done before both the comparison and the rewrite, so the approved files hold DATA instead of a
  // path from one machine.
  const std::string out = WithoutDataDir(result.out);
  const std::string golden = Data(std::string("expected/") + c.expected);
  // Only the value "1" rewrites. The null check comes first because getenv() returns null for an
  // unset variable, from which no std::string may be made.
  if (const char* update = std::getenv("KORVID_UPDATE_GOLDEN");
      update && std::string(update) == "1") {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back below. In this mode the text comparison therefore passes, but
    // standard error and the status are still checked.
    std::ofstream(golden, std::ios::binary) << out;
  }
  EXPECT_EQ(out, ReadFile(golden));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, CompareGoldenTest,
    testing::Values(
        GoldenCase{"two files, text", {Data("base.txt"), Data("new_framed.txt")}, "two_files.txt"},
        GoldenCase{"two files, markdown",
                   {"-format=markdown", Data("base.txt"), Data("new_framed.txt")},
                   "two_files.md"},
        GoldenCase{"two files, csv",
                   {"--format", "csv", Data("base.txt"), Data("new_framed.txt")},
                   "two_files.csv"},
        GoldenCase{"one file", {Data("base.txt")}, "one_file.txt"},
        GoldenCase{
            "three samples and another unit", {Data("few_custom_unit.txt")}, "few_custom_unit.txt"},
        // Times in us/op and µs/op against ns/op; the memory columns the
        // second file lacks are missing there, not 0.
        GoldenCase{
            "times in other units", {Data("base.txt"), Data("micro.txt")}, "converted_units.txt"},
        // Two files of the counting command, with timed lines beside.
        GoldenCase{
            "counted metrics", {Data("count_before.txt"), Data("count_after.txt")}, "counted.txt"},
        GoldenCase{"counted metrics, csv",
                   {"-format=csv", Data("count_before.txt"), Data("count_after.txt")},
                   "counted.csv"}),
    [](const testing::TestParamInfo<GoldenCase>& param) {
      // Named after the approved file, "two_files.md" becoming two_files_md. GoogleTest needs
      // distinct names, so two cases cannot share one file here.
      return Identifier(param.param.expected);
    });

// Arguments that must be refused and the complete standard error expected, with the data directory
// written as DATA.
struct BadCase {
  const char* label;
  std::vector<std::string> args;
  std::string err;
};

class CompareBadInputTest : public testing::TestWithParam<BadCase> {};

// Empty output is required even when the first file is good, as with base.txt before missing.txt,
// and when only the plot fails: the command must not print a table and then report an error.
TEST_P(CompareBadInputTest, RefusesWithStatusTwoAndNoTable) {
  const BadCase& c = GetParam();
  const ProcessResult result = RunProcess(KORVID_COMPARE_PATH, c.args);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(WithoutDataDir(result.err), c.err);
  EXPECT_EQ(result.status, 2);
}

// Ends the message for a mistake in the command line itself. Errors about the content of a file or
// about writing the plot come without it.
const std::string kUsageLine =
    "usage: korvid-compare [-format text|csv|markdown] [-svg file] [--] file...\n";

// The bad number "1O692" holds a capital letter O, not a zero. The count "1e3" is refused although
// it equals 1000, since counts are digits only. /dev/full is a Linux device that opens normally
// and fails each write with "No space left on device", which tests errors that appear only after
// opening. In the last case -svg stands after a file, so options are still recognised there.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CompareBadInputTest,
    testing::Values(
        BadCase{"missing file",
                {Data("base.txt"), Data("missing.txt")},
                "korvid-compare: DATA/missing.txt: cannot open: No such file or directory\n"},
        BadCase{"directory", {kData}, "korvid-compare: DATA: cannot read: Is a directory\n"},
        BadCase{"malformed number after good lines",
                {Data("base.txt"), Data("bad_number.txt")},
                "korvid-compare: DATA/bad_number.txt:3: BenchmarkLookup-2: malformed number "
                "\"1O692\" for ns/op\n"},
        BadCase{"malformed iteration count",
                {Data("bad_count.txt")},
                "korvid-compare: DATA/bad_count.txt:2: BenchmarkLookup-2: iteration count "
                "\"1e3\" is not a whole number\n"},
        BadCase{"mixed units",
                {Data("mixed_units.txt")},
                "korvid-compare: DATA/mixed_units.txt:2: BenchmarkLookup-2: mixed units: this "
                "line has \"ns/op\", line 1 has \"ns/op B/op allocs/op\"\n"},
        BadCase{"no result lines",
                {Data("no_results.txt")},
                "korvid-compare: DATA/no_results.txt: no benchmark result lines (such as "
                "\"BenchmarkLookup-2 \\t 100\\t 17137 ns/op\")\n"},
        BadCase{"plot in a folder that does not exist",
                {"-svg", Data("no-such-dir/plot.svg"), Data("base.txt")},
                "korvid-compare: DATA/no-such-dir/plot.svg: cannot write the plot: No such file "
                "or directory\n"},
        BadCase{"plot on a full device",
                {"-svg", "/dev/full", Data("base.txt")},
                "korvid-compare: /dev/full: cannot write the plot: No space left on device\n"},
        BadCase{"plot onto a folder",
                {"-svg", kData, Data("base.txt")},
                "korvid-compare: DATA: cannot write the plot: Is a directory\n"},
        BadCase{"no file", {"-format=csv"}, "korvid-compare: no input file\n" + kUsageLine},
        BadCase{"unknown format",
                {"-format=json", Data("base.txt")},
                "korvid-compare: -format takes text, csv or markdown, not \"json\"\n" + kUsageLine},
        BadCase{"unknown option",
                {"-count=3", Data("base.txt")},
                "korvid-compare: unknown option -count=3\n" + kUsageLine},
        BadCase{"option without value",
                {Data("base.txt"), "-svg"},
                "korvid-compare: option -svg needs a value\n" + kUsageLine}),
    [](const testing::TestParamInfo<BadCase>& param) { return Identifier(param.param.label); });

// Help that was asked for is a success, unlike the usage line after a mistake. Only the start is
// compared, which leaves the rest of the help text free to change.
TEST(CompareCommandTest, HelpGoesToStandardOutput) {
  const ProcessResult result = RunProcess(KORVID_COMPARE_PATH, {"-h"});
  EXPECT_TRUE(result.out.starts_with(kUsageLine)) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST(CompareCommandTest, WritesThePlotBesideTheTable) {
  const std::string svg = testing::TempDir() + "/compare_plot.svg";
  // Removes a plot left by an earlier run, which could otherwise pass the checks below even if
  // this run wrote nothing. A failure is ignored because the file is usually not there.
  std::remove(svg.c_str());
  const ProcessResult result =
      RunProcess(KORVID_COMPARE_PATH, {Data("base.txt"), Data("new_framed.txt"), "-svg=" + svg});
  EXPECT_EQ(result.status, 0);
  // The same approved file as for the run without -svg: asking for a plot must not change the
  // table.
  EXPECT_EQ(WithoutDataDir(result.out), ReadFile(Data("expected/two_files.txt")));
  const std::string plot = ReadFile(svg);
  EXPECT_TRUE(plot.starts_with("<?xml")) << plot.substr(0, 80);
  EXPECT_TRUE(plot.ends_with("</svg>\n"));
  // Every sample of both files: 10 + 10 + 10 per metric in the base (three
  // metrics), 10 + 10 + 3 in the new file; the unmatched benchmarks are not drawn.
  std::size_t circles = 0;
  for (std::size_t at = plot.find("<circle"); at != std::string::npos;
       at = plot.find("<circle", at + 1)) {
    ++circles;
  }
  // One circle per sample, so 3 metrics times 30 + 23 samples makes 159.
  EXPECT_EQ(circles, 3u * (30 + 23));
}

}  // namespace
