/*
 * Turns the argument list into CompareOptions in one pass from left to right, and holds the usage
 * texts. An argument is either a file or an option, and an option may take the next argument as
 * its value. When an option is repeated the last value wins, and the first error ends the parse.
 */
#include "tools/compare/compare_options.h"

#include <fmt/format.h>

#include <string_view>

namespace korvid::compare {

// This repeats the first line of kUsage, so a change to the syntax has to be made in both.
const char kUsageLine[] =
    "usage: korvid-compare [-format text|csv|markdown] [-svg file] [--] file...\n";

const char kUsage[] =
    "usage: korvid-compare [-format text|csv|markdown] [-svg file] [--] file...\n"
    "\n"
    "Reads the benchmark lines of the lab's output (plain or -test.v=test2json) from\n"
    "each file. One file: the median of every benchmark and metric with its 95%\n"
    "confidence interval. Two or more: the first is the base, and every other file\n"
    "gets the change of each median and a Mann-Whitney U test p-value (\"~\" when\n"
    "p > 0.05), with a geometric-mean row.\n"
    "\n"
    "  -format f   text (aligned table, the default), csv or markdown\n"
    "  -svg file   also draw every sample, median and interval into an SVG picture\n"
    "\n"
    "Exit status: 0 done, 2 bad command line or bad input (nothing is printed but\n"
    "the message).\n";

runner::Result<CompareOptions> ParseCompareOptions(const std::vector<std::string>& args) {
  using R = runner::Result<CompareOptions>;
  CompareOptions options;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as file names, being shorter than two characters.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string_view name(arg);
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    std::string value;
    bool has_value = false;
    // Only the first "=" splits, so "-svg=a=b.svg" gives the value "a=b.svg".
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = std::string(name.substr(equals + 1));
      name = name.substr(0, equals);
      has_value = true;
    }
    if (name == "h" || name == "help") {
      // Parsing goes on after a help request, so a later unknown option is still an error.
      options.help = true;
      continue;
    }
    if (name != "format" && name != "svg") {
      return R::Error(fmt::format("unknown option {}", arg));
    }
    if (!has_value) {
      if (i + 1 == args.size()) return R::Error(fmt::format("option -{} needs a value", name));
      // The next argument is taken as it stands, even if it begins with a dash, and the increment
      // keeps it from being read again.
      value = args[++i];
    }
    if (name == "svg") {
      // An empty svg_path stands for no plot, so an empty value would silently drop the request.
      if (value.empty()) return R::Error("option -svg needs a file name");
      options.svg_path = value;
    } else if (value == "text") {
      options.format = OutputFormat::kText;
    } else if (value == "csv") {
      options.format = OutputFormat::kCsv;
    } else if (value == "markdown") {
      options.format = OutputFormat::kMarkdown;
    } else {
      return R::Error(fmt::format("-format takes text, csv or markdown, not \"{}\"", value));
    }
  }
  if (!options.help && options.files.empty()) return R::Error("no input file");
  return R::Ok(options);
}

}  // namespace korvid::compare
