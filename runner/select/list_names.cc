/*
 * Compiles the pattern once, runs it over the four tables in turn and gathers the names it finds
 * in one string, which is written with a single call.
 */
#include "runner/select/list_names.h"

#include <string>

#include "runner/core/exit_status.h"
#include "runner/select/regexp_compile.h"
#include "runner/text/quote.h"

namespace runner {
namespace {

// Works for an entry type with a name member. Names keep their table's order, and a name found in
// two tables is listed twice.
template <typename Entry>
void AppendMatches(const std::vector<Entry>& table, const RE2& pattern, std::string& listing) {
  for (const Entry& entry : table) {
    if (RE2::PartialMatch(entry.name, pattern)) {
      listing += entry.name;
      listing += '\n';
    }
  }
}

}  // namespace

int ListNames(std::string_view pattern, const std::vector<TestEntry>& tests,
              const std::vector<BenchEntry>& benchmarks,
              const std::vector<FuzzTarget>& fuzz_targets, const std::vector<Example>& examples,
              TextSink& out, TextSink& err) {
  // Compiled before any table is read, so an invalid pattern leaves out untouched.
  const Result<std::unique_ptr<const RE2>> compiled = CompileRegexp(pattern);
  if (!compiled.ok()) {
    err.Write("testing: invalid regexp in -test.list (" + Quote(pattern) +
              "): " + compiled.error() + "\n");
    return kExitFail;
  }
  std::string listing;
  AppendMatches(tests, *compiled.value(), listing);
  AppendMatches(benchmarks, *compiled.value(), listing);
  AppendMatches(fuzz_targets, *compiled.value(), listing);
  AppendMatches(examples, *compiled.value(), listing);
  // Finding no name is not a failure: nothing is written and the status is still kExitPass.
  if (!listing.empty()) out.Write(listing);
  return kExitPass;
}

}  // namespace runner
