/*
 * Checks the seeded shuffle and the reading of the -test.shuffle value that seeds it. The shuffle
 * tests build a generator from a seed, pass tables through it and compare exact orders, the spread
 * over many seeds and the range of single draws. The parameterized suite checks that a value gives
 * no seed, a seed or an error line.
 */
#include "runner/cli/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace runner {
namespace {

// Fills a table with 0 to size - 1 and shuffles it with a fresh generator, so the result reads as
// the old index of each row.
std::vector<int> Shuffled(std::int64_t seed, int size) {
  std::vector<int> table(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) table[static_cast<std::size_t>(i)] = i;
  ShuffleGenerator generator(seed);
  ShuffleTable(table, generator);
  return table;
}

// The orders are part of the program's behaviour: a seed printed by one run
// must give the same orders on every later run and machine.
TEST(ShuffleTest, FixedSeedsGiveFixedOrders) {
  EXPECT_EQ(Shuffled(42, 7), (std::vector<int>{2, 4, 6, 0, 3, 1, 5}));
  EXPECT_EQ(Shuffled(0, 7), (std::vector<int>{6, 3, 1, 5, 4, 0, 2}));
  EXPECT_EQ(Shuffled(-1, 10), (std::vector<int>{3, 4, 2, 7, 5, 0, 8, 1, 9, 6}));
}

// The two-row table comes out unchanged but still moves the generator on. The order of the
// benchmarks therefore depends on what was shuffled before them as well as on the seed.
TEST(ShuffleTest, BenchmarksContinueTheTestsGenerator) {
  ShuffleGenerator generator(42);
  std::vector<int> tests = {0, 1};
  std::vector<int> benchmarks = {0, 1, 2, 3, 4};
  ShuffleTable(tests, generator);
  ShuffleTable(benchmarks, generator);
  EXPECT_EQ(tests, (std::vector<int>{0, 1}));
  EXPECT_EQ(benchmarks, (std::vector<int>{4, 3, 0, 2, 1}));
  // A fresh generator would have given another order.
  EXPECT_EQ(Shuffled(42, 5), (std::vector<int>{1, 2, 0, 4, 3}));
}

TEST(ShuffleTest, SmallTablesAreLeftAlone) {
  EXPECT_EQ(Shuffled(7, 0), std::vector<int>{});
  EXPECT_EQ(Shuffled(7, 1), std::vector<int>{0});
}

// Every order of three rows comes up about equally often over many seeds.
TEST(ShuffleTest, OrdersAreSpreadEvenly) {
  std::map<std::vector<int>, int> seen;
  constexpr int kSeeds = 6000;
  for (int seed = 0; seed < kSeeds; ++seed) ++seen[Shuffled(seed, 3)];
  ASSERT_EQ(seen.size(), 6u);
  // The bounds lie 150 away from the expected count, more than five standard deviations. The seeds
  // are fixed, so the outcome is the same on each run.
  for (const auto& [order, times] : seen) {
    // Expected 1000 each, standard deviation about 29.
    EXPECT_GT(times, 850);
    EXPECT_LT(times, 1150);
  }
}

TEST(ShuffleTest, UpToStaysInRange) {
  ShuffleGenerator generator(3);
  // The bound itself is an allowed result, so a bound of 0 leaves 0 as the one possible value.
  for (std::uint64_t bound : {0u, 1u, 2u, 6u, 1000u}) {
    for (int i = 0; i < 200; ++i) EXPECT_LE(generator.UpTo(bound), bound);
  }
}

struct SeedCase {
  std::string value;
  std::optional<std::int64_t> seed;
  std::string error;
};

class ShuffleSeedTest : public testing::TestWithParam<SeedCase> {};

TEST_P(ShuffleSeedTest, ReadsTheOptionValue) {
  const SeedCase& c = GetParam();
  const Result<std::optional<std::int64_t>> seed = ShuffleSeed(c.value, 1'700'000'000'123'456'789);
  if (c.error.empty()) {
    ASSERT_TRUE(seed.ok()) << seed.error();
    EXPECT_EQ(seed.value(), c.seed);
  } else {
    ASSERT_FALSE(seed.ok());
    EXPECT_EQ(seed.error(),
              "testing: -shuffle should be \"off\", \"on\", or a valid integer: " + c.error + "\n");
  }
}

// "off" succeeds without a seed, which differs from "0", a seed like any other number. Numbers are
// decimal with an optional sign: "010" is 10, and "0x10" and "1_000" are syntax errors. One past
// the largest signed 64-bit value gets a range error instead.
INSTANTIATE_TEST_SUITE_P(
    Values, ShuffleSeedTest,
    testing::Values(SeedCase{"off", std::nullopt, ""},
                    SeedCase{"on", 1'700'000'000'123'456'789, ""}, SeedCase{"42", 42, ""},
                    SeedCase{"0", 0, ""}, SeedCase{"-7", -7, ""}, SeedCase{"+7", 7, ""},
                    SeedCase{"010", 10, ""},
                    SeedCase{"On", std::nullopt, "parsing \"On\": invalid syntax"},
                    SeedCase{"", std::nullopt, "parsing \"\": invalid syntax"},
                    SeedCase{"0x10", std::nullopt, "parsing \"0x10\": invalid syntax"},
                    SeedCase{"1_000", std::nullopt, "parsing \"1_000\": invalid syntax"},
                    SeedCase{"9223372036854775808", std::nullopt,
                             "parsing \"9223372036854775808\": value out of range"}),
    testsupport::CaseNames([](const SeedCase& c) { return testsupport::NamePiece(c.value); }));

}  // namespace
}  // namespace runner
