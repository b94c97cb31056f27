// A test or benchmark that catches the abort of its own failed check with a
// catch-all and does not rethrow it. The function still ends where that
// handler ends, it fails, and its log says that the abort was swallowed;
// when the abort is kept alive past the handler, the function runs on, and
// the log says that too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using testsupport::MaskDurations;
using testsupport::ProcessResult;
using testsupport::RunProcess;

struct SwallowCase {
  const char* label;
  std::vector<std::string> args;
  std::string out;  // after MaskDurations
};

class SwallowedAbort : public ::testing::TestWithParam<SwallowCase> {};

TEST_P(SwallowedAbort, FailsAndSaysSo) {
  const SwallowCase& c = GetParam();
  const ProcessResult r = RunProcess(ABORT_FIXTURE_PATH, c.args);
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(MaskDurations(r.out), c.out);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, SwallowedAbort,
    ::testing::Values(
        SwallowCase{"test_ends_where_the_handler_ends",
                    {"-test.run=Swallows"},
                    "--- FAIL: TestSwallowsAbort (D)\n"
                    "    abort_fixture.cc:18: check failed\n"
                    "    abort_fixture.cc:20: in the handler\n"
                    "    abort_fixture.cc:18: AbortTest was caught inside the function and not "
                    "rethrown; the function was ended when that handler finished\n"
                    "FAIL\n"},
        SwallowCase{"kept_abort_runs_on_and_is_reported",
                    {"-test.run=Keeps"},
                    "--- FAIL: TestKeepsAbort (D)\n"
                    "    abort_fixture.cc:27: check failed\n"
                    "    abort_fixture.cc:31: ran on after the abort\n"
                    "    abort_fixture.cc:27: AbortTest was caught inside the function and not "
                    "rethrown; the function went on to return\n"
                    "FAIL\n"},
        SwallowCase{"benchmark_ends_where_the_handler_ends",
                    {"-test.run=^$", "-test.bench=.", "-test.benchtime=1x"},
                    "--- FAIL: BenchmarkSwallowsAbort\n"
                    "    abort_fixture.cc:36: check failed\n"
                    "    abort_fixture.cc:36: AbortTest was caught inside the function and not "
                    "rethrown; the function was ended when that handler finished\n"
                    "FAIL\n"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

}  // namespace
