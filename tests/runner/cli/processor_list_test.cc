/*
 * Checks how the text of -test.cpu becomes a list of processor counts. Each case passes one text
 * with a limit of 8 and expects either the counts or an error line that quotes the offending
 * piece.
 */
#include "runner/cli/processor_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace runner {
namespace {

struct ProcessorListCase {
  std::string value;
  // Stays empty in the failing cases, where it is not compared.
  std::vector<std::int64_t> counts;
  std::string bad_piece;  // non-empty: the piece the message names
};

class ProcessorListTest : public testing::TestWithParam<ProcessorListCase> {};

TEST_P(ProcessorListTest, SplitsTrimsAndChecks) {
  const ProcessorListCase& c = GetParam();
  const Result<std::vector<std::int64_t>> list = ProcessorList(c.value, 8);
  if (c.bad_piece.empty()) {
    ASSERT_TRUE(list.ok()) << list.error();
    EXPECT_EQ(list.value(), c.counts) << c.value;
  } else {
    ASSERT_FALSE(list.ok()) << c.value;
    EXPECT_EQ(list.error(), "testing: invalid value \"" + c.bad_piece + "\" for -test.cpu\n");
  }
}

// A text with no pieces left after trimming falls back to the limit, 8. The limit does not cap
// written counts: 99999999999 is kept and needs more than 32 bits, while 9223372036854775808 is
// one past the largest signed 64-bit value and is refused. Trimming covers Unicode spaces such as
// U+00A0 and U+3000, and digits are read as decimal, so "007" is 7.
INSTANTIATE_TEST_SUITE_P(
    Values, ProcessorListTest,
    testing::Values(ProcessorListCase{"", {8}, ""}, ProcessorListCase{",, ,", {8}, ""},
                    ProcessorListCase{"1,,2", {1, 2}, ""}, ProcessorListCase{" 4 ", {4}, ""},
                    ProcessorListCase{"\t4\n", {4}, ""},
                    ProcessorListCase{"\u00a04\u3000", {4}, ""},
                    ProcessorListCase{"1,2,1", {1, 2, 1}, ""}, ProcessorListCase{"+3", {3}, ""},
                    ProcessorListCase{"007", {7}, ""},
                    ProcessorListCase{"99999999999", {99999999999}, ""},
                    ProcessorListCase{"0", {}, "0"}, ProcessorListCase{"2,x", {}, "x"},
                    ProcessorListCase{"2, x y ,3", {}, "x y"}, ProcessorListCase{"-1", {}, "-1"},
                    ProcessorListCase{"0x2", {}, "0x2"}, ProcessorListCase{"1_0", {}, "1_0"},
                    ProcessorListCase{"1.5", {}, "1.5"},
                    ProcessorListCase{"9223372036854775808", {}, "9223372036854775808"},
                    // The first bad piece is the one reported.
                    ProcessorListCase{"a,0", {}, "a"}, ProcessorListCase{"\xff", {}, "\\xff"}),
    testsupport::CaseNames([](const ProcessorListCase& c) {
      return testsupport::NamePiece(c.value);
    }));

}  // namespace
}  // namespace runner
