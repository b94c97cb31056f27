// The entry: registers the lab's tests and benchmarks with the runner, runs
// it, and ends the process with the status the run returns.
#include <cstdlib>
#include <string>
#include <vector>

#include "korvid_test.h"
#include "runner/run_sequence.h"

namespace {

const std::vector<runner::TestEntry> tests = {
    {"TestIterationOrder", korvid::TestIterationOrder},
    {"TestMapRetention", korvid::TestMapRetention},
};

const std::vector<runner::BenchEntry> benchmarks = {
    {"BenchmarkClear", korvid::BenchmarkClear},
    {"BenchmarkDeleteLoop", korvid::BenchmarkDeleteLoop},
    {"BenchmarkInsertNoPresize", korvid::BenchmarkInsertNoPresize},
    {"BenchmarkInsertPresize", korvid::BenchmarkInsertPresize},
    {"BenchmarkLookup", korvid::BenchmarkLookup},
};

const std::vector<runner::FuzzTarget> fuzzTargets = {};
const std::vector<runner::Example> examples = {};

// The lab package's import path, printed in the benchmark header.
std::string ImportPath;

// The entry's initialiser. It runs first thing in main, so after every
// static initialiser of the lab (which builds the lookup fixtures).
void init() { ImportPath = "vesk/korvid"; }

}  // namespace

int main(int argc, char** argv) {
  init();
  runner::TestRunner runner(tests, benchmarks, fuzzTargets, examples, ImportPath);
  std::exit(runner.Run(argc, argv));
}
