// Which lines of the lab's output are benchmark results, what they hold, and
// the message for a line that starts like a result but is not one.
#include "tools/compare/bench_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace {

using korvid::compare::BenchLine;
using korvid::compare::ParseBenchLine;
using Kind = BenchLine::Kind;

// One input line and the whole result expected from it. Rows that are not results expect 0
// iterations and no measurements, so the same checks serve every kind.
struct LineCase {
  const char* label;
  std::string line;
  Kind kind;
  // May be set even for Kind::kOther: a bare "BenchmarkLookup" is no result, yet its name is
  // reported. The same sort of name followed by blanks and a tab is the start of a result line
  // that never got its figures, and counts as an unfinished run.
  std::string name;
  std::int64_t iterations;
  // Unit and value in the order the parser returns them, not the order in the line: a time is
  // moved to the front and given in ns/op, so "5.5 MB/s" before "181.8 ns/op" comes back second.
  std::vector<std::pair<std::string, double>> measurements;
};

class BenchLineTest : public testing::TestWithParam<LineCase> {};

// The ASSERT has to come first, because the checks after it read value(), which is there only when
// parsing succeeded.
TEST_P(BenchLineTest, ReadsTheLine) {
  const LineCase& c = GetParam();
  const auto parsed = ParseBenchLine(c.line);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed.value().kind, c.kind);
  EXPECT_EQ(parsed.value().name, c.name);
  EXPECT_EQ(parsed.value().iterations, c.iterations);
  // Copied into plain pairs so that one comparison covers count, order, units and values. The
  // doubles must be equal exactly, without a tolerance: 17.137 us/op has to come out as 17137
  // ns/op, and 1.5 s/op as 1.5e9.
  std::vector<std::pair<std::string, double>> measurements;
  for (const auto& m : parsed.value().measurements) measurements.emplace_back(m.unit, m.value);
  EXPECT_EQ(measurements, c.measurements);
}

// A missing time becomes 0 ns/op only where the line holds a count alone or just memory columns;
// lines with instructions/op or delta/op get no time added. The marker byte stands in a literal of
// its own before "Benchmark" because a hex escape takes in every hex digit that follows, and B is
// one: "\x16B" would be a single escape. Before "===" and "---" no split is needed. The kOther
// rows show that starting with "Benchmark" is not enough, as in "Benchmarks took 3 minutes", and
// that a result inside an indented log line is not read.
const LineCase kLines[] = {
    {"quiet",
     "BenchmarkLookup-2            \t  113956\t     10692 ns/op",
     Kind::kResult,
     "BenchmarkLookup-2",
     113956,
     {{"ns/op", 10692}}},
    {"benchmem",
     "BenchmarkInsertPresize-2     \t     100\t    793674 ns/op\t 2097200 B/op\t       3 allocs/op",
     Kind::kResult,
     "BenchmarkInsertPresize-2",
     100,
     {{"ns/op", 793674}, {"B/op", 2097200}, {"allocs/op", 3}}},
    {"one processor: no suffix",
     "BenchmarkClear      \t     100\t       263.0 ns/op",
     Kind::kResult,
     "BenchmarkClear",
     100,
     {{"ns/op", 263.0}}},
    {"seven decimals and a wide count",
     "BenchmarkTiny-8\t1000000000\t         0.0000004 ns/op",
     Kind::kResult,
     "BenchmarkTiny-8",
     1000000000,
     {{"ns/op", 0.0000004}}},
    {"a time of 0 is left out of the line",
     "BenchmarkClear-2 \t     100\t       0 B/op\t  0 allocs/op",
     Kind::kResult,
     "BenchmarkClear-2",
     100,
     {{"ns/op", 0}, {"B/op", 0}, {"allocs/op", 0}}},
    {"any other unit, time first",
     "BenchmarkCopy-4\t 10\t 5.5 MB/s\t 181.8 ns/op",
     Kind::kResult,
     "BenchmarkCopy-4",
     10,
     {{"ns/op", 181.8}, {"MB/s", 5.5}}},
    {"marker byte and carriage return",
     "\x16"
     "BenchmarkLookup-2 \t 10\t 17137 ns/op\r",
     Kind::kResult,
     "BenchmarkLookup-2",
     10,
     {{"ns/op", 17137}}},
    {"exponent and sign in a unit of its own, and no time",
     "BenchmarkX\t1\t-1.5e3 delta/op",
     Kind::kResult,
     "BenchmarkX",
     1,
     {{"delta/op", -1500}}},
    {"a time in microseconds is read in ns/op",
     "BenchmarkLookup-2\t100\t17.137 us/op\t0 B/op",
     Kind::kResult,
     "BenchmarkLookup-2",
     100,
     {{"ns/op", 17137}, {"B/op", 0}}},
    {"a time in seconds, after another unit",
     "BenchmarkSlow-2\t1\t3 MB/s\t1.5 s/op",
     Kind::kResult,
     "BenchmarkSlow-2",
     1,
     {{"ns/op", 1.5e9}, {"MB/s", 3}}},
    {"counted metrics carry no time",
     "BenchmarkLookup-2   \t    1000\t     31.02 instructions/op\t      0.51 L1-misses/op\t"
     "      0.02 LL-misses/op\t      0.30 branch-misses/op",
     Kind::kResult,
     "BenchmarkLookup-2",
     1000,
     {{"instructions/op", 31.02},
      {"L1-misses/op", 0.51},
      {"LL-misses/op", 0.02},
      {"branch-misses/op", 0.30}}},
    {"a count alone: the lab's line for a time of 0",
     "BenchmarkClear-2 \t     100",
     Kind::kResult,
     "BenchmarkClear-2",
     100,
     {{"ns/op", 0}}},
    {"a huge time is a time",
     "BenchmarkX\t1\t1.7e308 ns/op",
     Kind::kResult,
     "BenchmarkX",
     1,
     {{"ns/op", 1.7e308}}},
    {"header line", "cpu: AMD EPYC", Kind::kOther, "", 0, {}},
    {"end line", "PASS", Kind::kOther, "", 0, {}},
    {"framing line", "\x16=== RUN   BenchmarkLookup", Kind::kOther, "", 0, {}},
    {"verbose name line", "BenchmarkLookup", Kind::kOther, "BenchmarkLookup", 0, {}},
    {"log line", "    korvid_test.cc:88: BenchmarkLookup-2 10 ns/op", Kind::kOther, "", 0, {}},
    {"log block", "--- BENCH: BenchmarkCounted-2", Kind::kOther, "", 0, {}},
    {"prose", "Benchmarks took 3 minutes", Kind::kOther, "", 0, {}},
    {"quiet failure after the name field",
     "BenchmarkAbortWhenMeasured     \t--- FAIL: BenchmarkAbortWhenMeasured",
     Kind::kUnfinishedRun,
     "BenchmarkAbortWhenMeasured",
     0,
     {}},
    {"framed failure block",
     "\x16--- FAIL: BenchmarkClear-2",
     Kind::kUnfinishedRun,
     "BenchmarkClear-2",
     0,
     {}},
    {"name field of a run that crashed",
     "BenchmarkPanics-2    \t",
     Kind::kUnfinishedRun,
     "BenchmarkPanics-2",
     0,
     {}},
};

// The prefix Lines is used again for the bad lines below. That does not clash, since the full test
// name also holds the fixture's name.
INSTANTIATE_TEST_SUITE_P(Lines, BenchLineTest, testing::ValuesIn(kLines),
                         testsupport::CaseNames([](const LineCase& c) {
                           // Labels hold spaces and colons, which GoogleTest does not allow in a
                           // test name, so they pass through NamePiece first.
                           return testsupport::NamePiece(c.label);
                         }));

// A line that starts like a result but must be refused, with the complete message. The message
// begins with the benchmark's name and has no file or line number; ParseBenchText puts those in
// front, as in "run.txt:2: BenchmarkA-2: ...".
struct BadLineCase {
  std::string line;
  std::string error;
};

class BadBenchLineTest : public testing::TestWithParam<BadLineCase> {};

// Compares the whole message, so a change of wording in the parser has to be made in the table
// too.
TEST_P(BadBenchLineTest, SaysWhatIsWrong) {
  const auto parsed = ParseBenchLine(GetParam().line);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), GetParam().error);
}

// Numbers must be plain finite decimals: nan, inf and 0x10 are refused, although strtod would take
// them. The count 99999999999999999999 has only digits but exceeds a 64-bit integer, whose limit
// is about 9.2e18. 1e300 s/op is a valid double, yet times 1e9 it passes the largest one, about
// 1.8e308, and so gets a message of its own. In the "µ" case 39 + 2 bytes would pass 40, so the
// quote stops at 39, while the length given is the full 39 + 2 + 1 = 42. The 33-byte unit breaks
// the limit of 32 but is short enough to be quoted whole.
const BadLineCase kBadLines[] = {
    {"BenchmarkLookup-2\t12x\t10692 ns/op",
     "BenchmarkLookup-2: iteration count \"12x\" is not a whole number"},
    {"BenchmarkLookup-2\t-5\t10692 ns/op",
     "BenchmarkLookup-2: iteration count \"-5\" is not a whole number"},
    {"BenchmarkLookup-2\t99999999999999999999\t1 ns/op",
     "BenchmarkLookup-2: iteration count \"99999999999999999999\" is not a whole number"},
    {"BenchmarkLookup-2\t100\t106.9.2 ns/op",
     "BenchmarkLookup-2: malformed number \"106.9.2\" for ns/op"},
    {"BenchmarkLookup-2\t100\tnan ns/op", "BenchmarkLookup-2: malformed number \"nan\" for ns/op"},
    {"BenchmarkLookup-2\t100\tinf ns/op", "BenchmarkLookup-2: malformed number \"inf\" for ns/op"},
    {"BenchmarkLookup-2\t100\t1e999 ns/op",
     "BenchmarkLookup-2: malformed number \"1e999\" for ns/op"},
    {"BenchmarkLookup-2\t100\t0x10 ns/op",
     "BenchmarkLookup-2: malformed number \"0x10\" for ns/op"},
    {"BenchmarkLookup-2\t100\t10692", "BenchmarkLookup-2: value \"10692\" has no unit"},
    {"BenchmarkLookup-2\t100\t10692 ns/op\t0", "BenchmarkLookup-2: value \"0\" has no unit"},
    {"BenchmarkLookup-2\t100\t10692 17",
     "BenchmarkLookup-2: value \"10692\" is followed by the number \"17\", not a unit"},
    {"BenchmarkLookup-2\t100\t1 ns/op\t2 ns/op", "BenchmarkLookup-2: unit ns/op appears twice"},
    {"BenchmarkLookup-2\tpanic: boom",
     "BenchmarkLookup-2: iteration count \"panic:\" is not a whole number"},
    {"BenchmarkLookup-2\t100\t1 ns/op\t2 us/op",
     "BenchmarkLookup-2: two times per operation, in ns/op and us/op"},
    {"BenchmarkLookup-2\t100\t1e300 s/op",
     "BenchmarkLookup-2: \"1e300\" s/op is beyond the range of a time in ns/op"},
    // Times and counts are never negative; other units may be.
    {"BenchmarkLookup-2\t100\t-5000 ns/op",
     "BenchmarkLookup-2: negative value \"-5000\" for ns/op: a time or count is never below 0"},
    {"BenchmarkLookup-2\t100\t-5 us/op",
     "BenchmarkLookup-2: negative value \"-5\" for us/op: a time or count is never below 0"},
    {"BenchmarkLookup-2\t100\t5 ns/op\t-1 B/op",
     "BenchmarkLookup-2: negative value \"-1\" for B/op: a time or count is never below 0"},
    {"BenchmarkLookup-2\t100\t5 ns/op\t-2 allocs/op",
     "BenchmarkLookup-2: negative value \"-2\" for allocs/op: a time or count is never below 0"},
    {"BenchmarkLookup-2\t100\t-0.5 branch-misses/op",
     "BenchmarkLookup-2: negative value \"-0.5\" for branch-misses/op: a time or count is never "
     "below 0"},
    // Tokens of any length are quoted by their first 40 bytes and their length.
    {"BenchmarkLookup-2\t100\t" + std::string(5'000'000, '1') + "x ns/op",
     "BenchmarkLookup-2: malformed number \"" + std::string(40, '1') +
         "…\" (5000001 bytes) for ns/op"},
    {"BenchmarkLookup-2\t" + std::string(1000, '9') + "\t1 ns/op",
     "BenchmarkLookup-2: iteration count \"" + std::string(40, '9') +
         "…\" (1000 bytes) is not a whole number"},
    {"BenchmarkLookup-2\t100\t5 " + std::string(2'000'000, 'u'),
     "BenchmarkLookup-2: unit \"" + std::string(40, 'u') +
         "…\" (2000000 bytes) is longer than 32 bytes"},
    {"BenchmarkLookup-2\t100\t5 " + std::string(33, 'u'),
     "BenchmarkLookup-2: unit \"" + std::string(33, 'u') + "\" is longer than 32 bytes"},
    {"BenchmarkLookup-2\t100\t5 ns\x01op",
     "BenchmarkLookup-2: unit \"ns\x01op\" holds a control character"},
    // The cut never splits a character: 39 bytes, then a 2-byte "µ".
    {"BenchmarkLookup-2\t100\t" + std::string(39, '1') + "µ5 ns/op",
     "BenchmarkLookup-2: malformed number \"" + std::string(39, '1') + "…\" (42 bytes) for ns/op"},
    {"Benchmark" + std::string(2000, 'X') + "\t100\t1 ns/op",
     "benchmark name \"Benchmark" + std::string(31, 'X') +
         "…\" (2009 bytes) is longer than 1024 "
         "bytes"},
};

INSTANTIATE_TEST_SUITE_P(Lines, BadBenchLineTest, testing::ValuesIn(kBadLines),
                         testsupport::CaseNames([](const BadLineCase& c) {
                           // These cases have no label, so the input line itself names the test.
                           // It can be very long (over five million bytes in one row) and can hold
                           // tabs and control characters.
                           return testsupport::NamePiece(c.line);
                         }));

}  // namespace
