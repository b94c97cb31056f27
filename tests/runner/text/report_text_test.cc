// Log decoration, status-line durations and the verbose printer.
#include <gtest/gtest.h>

#include "runner/text/format_seconds.h"
#include "runner/text/log_entry.h"
#include "runner/text/verbose_printer.h"
#include "tests/support/case_names.h"

namespace runner {
namespace {

// A raw log message and the full decorated entry, for the fixed call-site prefix that the test
// passes.
struct DecorateCase {
  const char* message;
  const char* expected;
};

class DecorateLogEntryTest : public ::testing::TestWithParam<DecorateCase> {};

TEST_P(DecorateLogEntryTest, IndentsAndPrefixes) {
  EXPECT_EQ(DecorateLogEntry(GetParam().message, "f.cc:7: "), GetParam().expected);
}

// The first line is indented by four spaces and carries the prefix, later lines by eight without
// it. In "x\n\n" only the last newline is dropped, so an empty second line remains.
INSTANTIATE_TEST_SUITE_P(
    Messages, DecorateLogEntryTest,
    ::testing::Values(DecorateCase{"x", "    f.cc:7: x\n"},
                      DecorateCase{"x\n", "    f.cc:7: x\n"},  // one trailing newline dropped
                      DecorateCase{"x\n\n", "    f.cc:7: x\n        \n"},
                      DecorateCase{"", "    f.cc:7: \n"},
                      DecorateCase{"a\nb\nc", "    f.cc:7: a\n        b\n        c\n"},
                      DecorateCase{"tab\there", "    f.cc:7: tab\there\n"}),
    testsupport::CaseNames([](const DecorateCase& c) {
      return testsupport::NamePiece(c.message);
    }));

TEST(CallSitePrefix, BaseNameOrFullPathAndLineOneForZero) {
  // Captured once, so that both prefixes and the expected texts refer to the same line.
  const std::source_location here = std::source_location::current();
  const std::string base = CallSitePrefix(here, false);
  EXPECT_EQ(base, "report_text_test.cc:" + std::to_string(here.line()) + ": ");
  const std::string full = CallSitePrefix(here, true);
  EXPECT_EQ(full, std::string(here.file_name()) + ":" + std::to_string(here.line()) + ": ");
  // Needs a file_name() with a directory in it; otherwise the full and the base form could not be
  // told apart.
  EXPECT_NE(full.find('/'), std::string::npos);
}

// Values are rounded, not cut: 4 ms gives "0.00s", and 9.999 seconds carry over to "10.00s".
TEST(FormatDuration, TwoDecimalsOfSeconds) {
  EXPECT_EQ(FormatDuration(0), "0.00s");
  EXPECT_EQ(FormatDuration(4'000'000), "0.00s");
  EXPECT_EQ(FormatDuration(1'500'000'000), "1.50s");
  EXPECT_EQ(FormatDuration(75'250'000'000), "75.25s");
  EXPECT_EQ(FormatDuration(9'999'000'000), "10.00s");
}

// The printer remembers the last test name. Output of A follows A's status, so it needs no name
// line; output of B does, and that line gets the "\x16" marker as well. The empty status name then
// clears the memory, so C prints bare.
TEST(VerbosePrinter, FramedStatusCarriesMarkerAndOutputOfAnotherTestGetsNameLine) {
  StringSink out;
  VerbosePrinter printer(out, /*framed=*/true);
  printer.PrintStatus("A", "=== RUN   A\n");
  printer.PrintOutput("A", "    log of A\n");
  printer.PrintOutput("B", "    log of B\n");
  printer.PrintStatus("", "=== NAME  \n");
  printer.PrintOutput("C", "    log of C\n");  // last name empty: no name line
  EXPECT_EQ(out.text(),
            "\x16=== RUN   A\n    log of A\n\x16=== NAME  B\n    log of B\n\x16=== NAME  \n"
            "    log of C\n");
}

// The first output has no earlier name to differ from, so only the change from A to B adds a name
// line.
TEST(VerbosePrinter, UnframedNameLineHasNoMarker) {
  StringSink out;
  VerbosePrinter printer(out, /*framed=*/false);
  printer.PrintOutput("A", "a\n");
  printer.PrintOutput("B", "b\n");
  EXPECT_EQ(out.text(), "a\n=== NAME  B\nb\n");
}

}  // namespace
}  // namespace runner
