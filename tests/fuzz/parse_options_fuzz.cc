// Fuzz target: the command line. The input is a processor count byte, then
// the arguments separated by NUL bytes. Parsing and the checks after it
// must return a status (never end the process, never throw), and what they
// return must agree with what they print.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/cli/parse_options.h"
#include "runner/cli/post_parse_checks.h"
#include "runner/cli/usage.h"
#include "runner/core/entries.h"
#include "runner/text/text_sink.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_text.h"

namespace {

using korvid_fuzz::Visible;

constexpr std::string_view kProgram = "korvid";
// Any fixed clock: the shuffle seed for "on" only has to be some number.
constexpr std::int64_t kNowUnixNanos = 1'700'000'000'123'456'789;
// Processor limits at start range from 1 to this.
constexpr int kMaxLimit = 64;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A property's message, built only when the property breaks: building it
// for every input would cost more than the checks.
using Where = std::function<std::string()>;

std::string Joined(const std::vector<std::string>& args) {
  std::string joined;
  for (const std::string& arg : args) joined += "[" + Visible(arg) + "] ";
  return joined;
}

void CheckParseFailure(const runner::ParseOutcome& outcome, const std::string& usage,
                       const Where& where) {
  FUZZ_CHECK(EndsWith(outcome.error_text, usage), where());
  if (outcome.exit_status == 0) {
    FUZZ_CHECK(outcome.error_text == usage, where());  // a help request prints the listing alone
    return;
  }
  FUZZ_CHECK(outcome.exit_status == 2, where());
  const std::string_view message = outcome.error_text;
  FUZZ_CHECK(StartsWith(message, "bad flag syntax: ") ||
                 StartsWith(message, "flag provided but not defined: -") ||
                 StartsWith(message, "flag needs an argument: -") ||
                 StartsWith(message, "invalid boolean value \"") ||
                 StartsWith(message, "invalid value \""),
             where() + " message " + Visible(message.substr(0, 200)));
}

// The arguments after the options begin with a word that stops parsing, or
// follow a consumed "--".
void CheckLeftover(const std::vector<std::string>& args, const runner::ParseOutcome& outcome,
                   const Where& where) {
  FUZZ_CHECK(outcome.leftover.size() <= args.size(), where());
  const std::size_t consumed = args.size() - outcome.leftover.size();
  FUZZ_CHECK(std::equal(outcome.leftover.begin(), outcome.leftover.end(),
                        args.begin() + static_cast<std::ptrdiff_t>(consumed)),
             where());
  if (outcome.leftover.empty()) return;
  const std::string& first = outcome.leftover.front();
  const bool plain_word = first.size() < 2 || first[0] != '-';
  const bool after_end_marker = consumed > 0 && args[consumed - 1] == "--";
  FUZZ_CHECK(plain_word || after_end_marker, where());
}

template <typename Entry>
std::vector<std::string> Names(const std::vector<Entry>& table) {
  std::vector<std::string> names;
  for (const Entry& entry : table) names.push_back(entry.name);
  return names;
}

void CheckPostParse(const runner::RunOptions& options, int limit, const Where& where) {
  std::vector<runner::TestEntry> tests = {{"TestIterationOrder", nullptr},
                                          {"TestMapRetention", nullptr}};
  std::vector<runner::BenchEntry> benchmarks = {{"BenchmarkClear", nullptr},
                                                {"BenchmarkDeleteLoop", nullptr},
                                                {"BenchmarkInsertNoPresize", nullptr},
                                                {"BenchmarkInsertPresize", nullptr},
                                                {"BenchmarkLookup", nullptr}};
  const std::vector<runner::FuzzTarget> fuzz_targets;
  const std::vector<runner::Example> examples;
  std::vector<std::string> test_names = Names(tests);
  std::vector<std::string> bench_names = Names(benchmarks);

  runner::StringSink out;
  runner::StringSink err;
  std::vector<std::int64_t> processor_list;
  const std::optional<int> status = runner::RunPostParseChecks(
      options, runner::Tables{tests, benchmarks, fuzz_targets, examples}, out, err,
      std::string(kProgram), limit, kNowUnixNanos, &processor_list);

  if (!status) {
    FUZZ_CHECK(err.text().empty(), where() + " err " + Visible(err.text()));
    FUZZ_CHECK(!processor_list.empty(), where());
    FUZZ_CHECK(std::all_of(processor_list.begin(), processor_list.end(),
                           [](std::int64_t count) { return count >= 1; }),
               where());
    // The shuffle only reorders.
    std::vector<std::string> shuffled_tests = Names(tests);
    std::vector<std::string> shuffled_benchmarks = Names(benchmarks);
    std::sort(shuffled_tests.begin(), shuffled_tests.end());
    std::sort(shuffled_benchmarks.begin(), shuffled_benchmarks.end());
    std::sort(test_names.begin(), test_names.end());
    std::sort(bench_names.begin(), bench_names.end());
    FUZZ_CHECK(shuffled_tests == test_names && shuffled_benchmarks == bench_names, where());
    FUZZ_CHECK(out.text().empty() || StartsWith(out.text(), "-test.shuffle "), where());
    return;
  }
  switch (*status) {
    case 0: {
      // Listing mode: registered names only, one per line, nothing on err.
      FUZZ_CHECK(!options.list.empty(), where());
      FUZZ_CHECK(err.text().empty(), where());
      std::string_view listing = out.text();
      while (!listing.empty()) {
        const std::size_t newline = listing.find('\n');
        FUZZ_CHECK(newline != std::string_view::npos, where());
        const std::string name(listing.substr(0, newline));
        FUZZ_CHECK(std::count(test_names.begin(), test_names.end(), name) +
                           std::count(bench_names.begin(), bench_names.end(), name) ==
                       1,
                   where() + " listed " + Visible(name));
        listing.remove_prefix(newline + 1);
      }
      break;
    }
    case 1:
    case 2:
      FUZZ_CHECK(!err.text().empty() && err.text().back() == '\n', where());
      break;
    default:
      FUZZ_CHECK(false, where() + " status " + std::to_string(*status));
  }
}

// The usage listing for each processor limit, built once: it depends on
// nothing else, and building it for every input would take most of the time.
const std::string& UsageFor(int limit) {
  static std::string listings[kMaxLimit + 1];
  std::string& listing = listings[limit];
  if (listing.empty()) listing = runner::UsageText(std::string(kProgram), limit);
  return listing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int limit = 1 + data[0] % kMaxLimit;
  const std::vector<std::string> args =
      korvid_fuzz::SplitAtNul(korvid_fuzz::AsText(data + 1, size - 1));
  const Where where = [&] { return "limit " + std::to_string(limit) + " args " + Joined(args); };

  const runner::ParseOutcome outcome = runner::ParseOptions(args, std::string(kProgram), limit);
  CheckLeftover(args, outcome, where);
  if (!outcome.options) {
    CheckParseFailure(outcome, UsageFor(limit), where);
    return 0;
  }
  FUZZ_CHECK(outcome.exit_status == 0 && outcome.error_text.empty(), where());
  CheckPostParse(*outcome.options, limit, where);
  return 0;
}
