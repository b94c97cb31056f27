/*
 * Holds the table that ties each command-line option's name, kind and usage text to the RunOptions
 * field storing its value, and derives lookups and printed forms from it. FindOption hands out an
 * entry by name, and ValueText follows that entry's member pointer into a given RunOptions, so the
 * table itself holds no values. The kind settles what the field's type alone can't, such as
 * whether an integer is a duration. ZeroValueText and UnquoteUsage work from the kind or the entry
 * alone and need no options.
 */
#include "runner/cli/option_table.h"

#include <fmt/core.h>

#include "runner/text/duration_text.h"

namespace runner {
namespace {

// clang-format off
const std::array<OptionSpec, kOptionCount> kOptions{{
    {"test.short", OptionKind::kFlag,
     "run smaller test suite to save time", &RunOptions::short_mode},
    {"test.failfast", OptionKind::kFlag,
     "do not start new tests after the first test failure", &RunOptions::failfast},
    {"test.outputdir", OptionKind::kText,
     "write profiles to `dir`", &RunOptions::outputdir},
    {"test.v", OptionKind::kVerbosity,
     "verbose: print additional output", &RunOptions::verbosity},
    {"test.count", OptionKind::kUnsignedInt,
     "run tests and benchmarks `n` times", &RunOptions::count},
    {"test.coverprofile", OptionKind::kText,
     "write a coverage profile to `file`", &RunOptions::coverprofile},
    {"test.gocoverdir", OptionKind::kText,
     "write coverage intermediate files to this directory", &RunOptions::gocoverdir},
    {"test.list", OptionKind::kText,
     "list tests, examples, and benchmarks matching `regexp` then exit", &RunOptions::list},
    {"test.run", OptionKind::kText,
     "run only tests and examples matching `regexp`", &RunOptions::run},
    {"test.skip", OptionKind::kText,
     "do not list or run tests matching `regexp`", &RunOptions::skip},
    {"test.memprofile", OptionKind::kText,
     "write an allocation profile to `file`", &RunOptions::memprofile},
    {"test.memprofilerate", OptionKind::kSignedInt,
     "set memory allocation profiling `rate` (mean bytes between the samples of "
     "-test.memprofile; 0 or below: 524288, 1: every allocation)", &RunOptions::memprofilerate},
    {"test.cpuprofile", OptionKind::kText,
     "write a cpu profile to `file`", &RunOptions::cpuprofile},
    {"test.blockprofile", OptionKind::kText,
     "accepted for compatibility; no blocking profile of the program's tasks is "
     "written to `file`", &RunOptions::blockprofile},
    {"test.blockprofilerate", OptionKind::kSignedInt,
     "set blocking profile `rate` (accepted for compatibility; "
     "this program keeps no blocking profile)", &RunOptions::blockprofilerate},
    {"test.mutexprofile", OptionKind::kText,
     "write a mutex contention profile to the named file after execution",
     &RunOptions::mutexprofile},
    {"test.mutexprofilefraction", OptionKind::kSignedInt,
     "if >= 0, calls the mutex profile fraction setting (this program has none, so "
     "nothing is sampled)",
     &RunOptions::mutexprofilefraction},
    {"test.paniconexit0", OptionKind::kFlag,
     "panic on a call of exit with status 0 during the run", &RunOptions::paniconexit0},
    {"test.trace", OptionKind::kText,
     "write an execution trace to `file`", &RunOptions::trace},
    {"test.timeout", OptionKind::kDuration,
     "panic test binary after duration `d` (default 0, timeout disabled)",
     &RunOptions::timeout_ns},
    {"test.cpu", OptionKind::kText,
     "comma-separated `list` of cpu counts to run each test with", &RunOptions::cpu},
    {"test.parallel", OptionKind::kSignedInt,
     "run at most `n` tests in parallel", &RunOptions::parallel},
    {"test.testlogfile", OptionKind::kText,
     "write test action log to `file` (for use only by the build tool that drives "
     "the program)", &RunOptions::testlogfile},
    {"test.shuffle", OptionKind::kText,
     "randomize the execution order of tests and benchmarks", &RunOptions::shuffle},
    {"test.fullpath", OptionKind::kFlag,
     "show full file names in error messages", &RunOptions::fullpath},
    {"test.bench", OptionKind::kText,
     "run only benchmarks matching `regexp`", &RunOptions::bench},
    {"test.benchmem", OptionKind::kFlag,
     "print memory allocations for benchmarks", &RunOptions::benchmem},
    {"test.benchtime", OptionKind::kDurationOrCount,
     "run each benchmark for duration `d` or N times if `d` is of the form Nx",
     &RunOptions::benchtime},
    {"test.fuzz", OptionKind::kText,
     "run the fuzz test matching `regexp`", &RunOptions::fuzz},
    {"test.fuzztime", OptionKind::kDurationOrCount,
     "time to spend fuzzing; default is to run indefinitely", &RunOptions::fuzztime},
    {"test.fuzzminimizetime", OptionKind::kDurationOrCountOrZero,
     "time to spend minimizing a value after finding a failing input",
     &RunOptions::fuzzminimizetime},
    {"test.fuzzcachedir", OptionKind::kText,
     "directory where interesting fuzzing inputs are stored (for use only by the "
     "build tool that drives the program)",
     &RunOptions::fuzzcachedir},
    {"test.fuzzworker", OptionKind::kFlag,
     "coordinate with the parent process to fuzz random values (for use only by the "
     "build tool that drives the program)", &RunOptions::fuzzworker},
}};
// clang-format on

std::string_view KindValueName(OptionKind kind) {
  // The fallback value name for an option whose usage text has no backquoted word. It is empty for
  // the two boolean kinds, which IsBooleanKind groups in the same way.
  switch (kind) {
    case OptionKind::kFlag:
    case OptionKind::kVerbosity:
      return "";
    case OptionKind::kText:
      return "string";
    case OptionKind::kSignedInt:
      return "int";
    case OptionKind::kUnsignedInt:
      return "uint";
    case OptionKind::kDuration:
      return "duration";
    case OptionKind::kDurationOrCount:
    case OptionKind::kDurationOrCountOrZero:
      return "value";
  }
  // Reached only by a kind that no case above names.
  return "";
}

// A positive count wins over the duration, so a count of 100 prints as "100x" whatever duration_ns
// holds. A count of 0 or less means the value is a duration.
std::string DurationOrCountText(const DurationOrCount& value) {
  if (value.count > 0) return fmt::format("{}x", value.count);
  return DurationText(value.duration_ns);
}

std::string VerbosityText(Verbosity verbosity) {
  switch (verbosity) {
    case Verbosity::kFramed:
      return "test2json";
    case Verbosity::kVerbose:
      return "true";
    case Verbosity::kQuiet:
      // Quiet shares the final return with any value the cases do not name, so both print as
      // "false".
      break;
  }
  return "false";
}

}  // namespace

// Returns a reference to the one constant table, so the entries come in the order written above
// and nothing is copied.
const std::array<OptionSpec, kOptionCount>& OptionTable() { return kOptions; }

// Compares the whole name, prefix included and without a leading dash: "test.v" is found, "v" and
// "-test.v" are not. The result points into the constant table, so the caller must not free it; an
// unknown name gives null.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Verbosity counts as boolean although it has a third state, which VerbosityText prints as
// "test2json" beside "true" and "false".
bool IsBooleanKind(OptionKind kind) {
  return kind == OptionKind::kFlag || kind == OptionKind::kVerbosity;
}

// Only the parallel limit depends on the running process, so it is passed in; the other fields
// keep the values a fresh RunOptions starts with.
RunOptions DefaultRunOptions(int processor_limit_at_start) {
  RunOptions options;
  options.parallel = processor_limit_at_start;
  return options;
}

// The type of the entry's member pointer selects the overload, and the pointer is then applied to
// options. A field type added to the variant needs an overload here that accepts it, or the visit
// does not compile.
std::string ValueText(const OptionSpec& option, const RunOptions& options) {
  struct Visitor {
    const OptionSpec& option;
    const RunOptions& options;
    std::string operator()(bool RunOptions::*field) const {
      return options.*field ? "true" : "false";
    }
    std::string operator()(std::string RunOptions::*field) const { return options.*field; }
    std::string operator()(std::int64_t RunOptions::*field) const {
      // Plain integers and durations share std::int64_t, so the kind decides: 8 stored for
      // test.parallel prints as "8", while the value of test.timeout goes through DurationText.
      if (option.kind == OptionKind::kDuration) return DurationText(options.*field);
      return fmt::format("{}", options.*field);
    }
    std::string operator()(std::uint64_t RunOptions::*field) const {
      return fmt::format("{}", options.*field);
    }
    std::string operator()(DurationOrCount RunOptions::*field) const {
      return DurationOrCountText(options.*field);
    }
    std::string operator()(Verbosity RunOptions::*field) const {
      return VerbosityText(options.*field);
    }
  };
  // The visitor holds references only, which is sound because it lives no longer than this call.
  return std::visit(Visitor{option, options}, option.field);
}

// Depends on the kind alone, not on an option's default: test.parallel gives "0" here even though
// DefaultRunOptions sets it to the processor limit. The count-or-duration kinds give "0s" rather
// than "0x", in line with DurationOrCountText, which treats a count of 0 as a duration.
std::string_view ZeroValueText(OptionKind kind) {
  switch (kind) {
    case OptionKind::kFlag:
    case OptionKind::kVerbosity:
      return "false";
    case OptionKind::kText:
      return "";
    case OptionKind::kSignedInt:
    case OptionKind::kUnsignedInt:
      return "0";
    case OptionKind::kDuration:
    case OptionKind::kDurationOrCount:
    case OptionKind::kDurationOrCountOrZero:
      return "0s";
  }
  return "";
}

// Splits the usage text into a value name and the text without its backquotes. Only the first pair
// is used; later backquotes stay in the text.
UnquotedUsage UnquoteUsage(const OptionSpec& option) {
  const std::string_view usage = option.usage;
  const std::size_t open = usage.find('`');
  if (open != std::string_view::npos) {
    const std::size_t close = usage.find('`', open + 1);
    if (close != std::string_view::npos) {
      // For "write profiles to `dir`" the quotes are at 18 and 22, so the name is the 22 - 18 - 1
      // = 3 characters "dir" and the text becomes "write profiles to dir".
      std::string name(usage.substr(open + 1, close - open - 1));
      std::string text(usage.substr(0, open));
      text += name;
      text += usage.substr(close + 1);
      return {std::move(name), std::move(text)};
    }
  }
  // With no pair, or a single unmatched backquote, the usage stays as written and the kind
  // supplies the name: "string" for test.shuffle, "value" for test.fuzztime, nothing for
  // test.short.
  return {std::string(KindValueName(option.kind)), std::string(usage)};
}

}  // namespace runner
