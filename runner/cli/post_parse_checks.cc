/*
 * Runs the checks that follow parsing one after another and stops at the first that ends the run,
 * so their order decides which message and exit status the user gets. Tables is passed by value
 * but holds references, so shuffling reorders the caller's own vectors.
 */
#include "runner/cli/post_parse_checks.h"

#include <fmt/core.h>

#include <string>
#include <utility>

#include "runner/cli/processor_list.h"
#include "runner/cli/shuffle.h"
#include "runner/cli/usage.h"
#include "runner/core/exit_status.h"
#include "runner/select/list_names.h"

namespace runner {

std::optional<int> RunPostParseChecks(const RunOptions& options, Tables tables, TextSink& out,
                                      TextSink& err, const std::string& program_name,
                                      int processor_limit_at_start, std::int64_t now_unix_nanos,
                                      std::vector<std::int64_t>* processor_list) {
  if (options.parallel < 1) {
    err.Write("testing: -parallel can only be given a positive integer\n" +
              UsageText(program_name, processor_limit_at_start));
    return kExitUsage;
  }
  if (!options.fuzz.empty() && options.fuzzcachedir.empty()) {
    err.Write("testing: -test.fuzzcachedir must be set if -test.fuzz is set\n" +
              UsageText(program_name, processor_limit_at_start));
    return kExitUsage;
  }
  // Returns before the shuffle, so no seed line is printed and the tables reach ListNames in their
  // given order.
  if (!options.list.empty()) {
    return ListNames(options.list, tables.tests, tables.benchmarks, tables.fuzz_targets,
                     tables.examples, out, err);
  }

  const Result<std::optional<std::int64_t>> seed = ShuffleSeed(options.shuffle, now_unix_nanos);
  if (!seed.ok()) {
    err.Write(seed.error());
    return kExitUsage;
  }
  if (seed.value()) {
    out.Write(fmt::format("-test.shuffle {}\n", *seed.value()));
    ShuffleGenerator generator(*seed.value());
    ShuffleTable(tables.tests, generator);
    // The same generator, continuing.
    ShuffleTable(tables.benchmarks, generator);
  }

  Result<std::vector<std::int64_t>> counts = ProcessorList(options.cpu, processor_limit_at_start);
  // Ends with kExitFail, where the other errors here give kExitUsage. By now the seed line may be
  // printed and the tables reordered.
  if (!counts.ok()) {
    err.Write(counts.error());
    return kExitFail;
  }

  // Coverage needs an instrumented build, which this program never is.
  const std::pair<const char*, const std::string*> coverage_options[] = {
      {"coverprofile", &options.coverprofile}, {"gocoverdir", &options.gocoverdir}};
  // With both options set only coverprofile is named, since the first one that is not empty
  // returns.
  for (const auto& [name, value] : coverage_options) {
    if (value->empty()) continue;
    err.Write(fmt::format(
        "testing: cannot use -test.{} because test binary was not built with coverage enabled\n",
        name));
    return kExitUsage;
  }
  // Written last, so the caller's list is untouched on every earlier return. A null pointer skips
  // the result.
  if (processor_list != nullptr) *processor_list = std::move(counts).value();
  return std::nullopt;
}

}  // namespace runner
