// The entry: registers the lab's tests and benchmarks with the runner, runs
// it, and ends the process with the status the run returns.
#include <cstdlib>
#include <vector>

#include "korvid_test.h"
#include "runner/import_path.h"
#include "runner/test_runner.h"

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

// The entry's initialiser: runs after the lab's fixtures are built (their
// initialisation priority is lower) and before main.
struct SetImportPath {
  SetImportPath() { runner::ImportPath = "vesk/korvid"; }
};
__attribute__((init_priority(2000))) SetImportPath setImportPath;

}  // namespace

int main(int argc, char** argv) {
  runner::TestRunner runner(tests, benchmarks, fuzzTargets, examples);
  std::exit(runner.Run(argc, argv));
}
