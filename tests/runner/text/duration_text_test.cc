#include "runner/text/duration_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/case_names.h"

namespace runner {
namespace {

struct DurationTextCase {
  std::int64_t nanoseconds;
  std::string text;
};

class DurationTextTest : public testing::TestWithParam<DurationTextCase> {};

TEST_P(DurationTextTest, Formats) {
  EXPECT_EQ(DurationText(GetParam().nanoseconds), GetParam().text);
}

// Nanoseconds in a second; the 64-bit type makes products such as 3661 * kSecond 64-bit too.
constexpr std::int64_t kSecond = 1'000'000'000;

// Leading zero units are left out but lower ones are kept, so 3600 seconds read "1h0m0s". The
// minimum has a magnitude one larger than the maximum, so it cannot be negated in 64 bits, yet
// must print exactly, ending in 808 rather than 807.
INSTANTIATE_TEST_SUITE_P(
    Values, DurationTextTest,
    testing::Values(
        DurationTextCase{0, "0s"}, DurationTextCase{1, "1ns"}, DurationTextCase{999, "999ns"},
        DurationTextCase{1'000, "1\u00b5s"}, DurationTextCase{1'500, "1.5\u00b5s"},
        DurationTextCase{1'000'000, "1ms"}, DurationTextCase{1'500'000, "1.5ms"},
        DurationTextCase{1'234'567, "1.234567ms"}, DurationTextCase{999'999'999, "999.999999ms"},
        DurationTextCase{kSecond, "1s"}, DurationTextCase{2'500'000'000, "2.5s"},
        DurationTextCase{kSecond + 1, "1.000000001s"}, DurationTextCase{60 * kSecond, "1m0s"},
        DurationTextCase{90 * kSecond, "1m30s"}, DurationTextCase{600 * kSecond, "10m0s"},
        DurationTextCase{3600 * kSecond, "1h0m0s"},
        DurationTextCase{3661 * kSecond + 500'000'000, "1h1m1.5s"},
        DurationTextCase{-kSecond, "-1s"}, DurationTextCase{-1'500, "-1.5\u00b5s"},
        DurationTextCase{-90 * kSecond, "-1m30s"},
        DurationTextCase{std::numeric_limits<std::int64_t>::max(), "2562047h47m16.854775807s"},
        DurationTextCase{std::numeric_limits<std::int64_t>::min(), "-2562047h47m16.854775808s"}),
    testsupport::CaseNames([](const DurationTextCase& c) {
      return testsupport::NamePiece(c.text);
    }));

}  // namespace
}  // namespace runner
