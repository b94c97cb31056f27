#include "runner/cli/usage.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "runner/cli/option_table.h"
#include "runner/text/quote.h"

namespace runner {
namespace {

// Appends one entry: "  -name value\n    \tusage (default ...)\n". The
// listing is built in one string, piece by piece, as it is built again for
// every parse error.
void AppendUsageEntry(std::string& text, const OptionSpec& option, const RunOptions& defaults) {
  const UnquotedUsage unquoted = UnquoteUsage(option);
  text += "  -";
  text += option.name;
  if (!unquoted.value_name.empty()) {
    text += ' ';
    text += unquoted.value_name;
  }
  text += "\n    \t";
  std::string_view usage = unquoted.usage;
  for (std::size_t newline; (newline = usage.find('\n')) != std::string_view::npos;) {
    text.append(usage.substr(0, newline + 1));
    text += "    \t";  // a multi-line usage text stays indented
    usage.remove_prefix(newline + 1);
  }
  text.append(usage);
  const std::string default_text = ValueText(option, defaults);
  if (default_text != ZeroValueText(option.kind)) {
    text += " (default ";
    text += option.kind == OptionKind::kText ? Quote(default_text) : default_text;
    text += ')';
  }
  text += '\n';
}

}  // namespace

std::string UsageText(const std::string& program_name, int processor_limit_at_start) {
  std::vector<const OptionSpec*> sorted;
  for (const OptionSpec& option : OptionTable()) sorted.push_back(&option);
  std::sort(sorted.begin(), sorted.end(),
            [](const OptionSpec* a, const OptionSpec* b) { return a->name < b->name; });

  const RunOptions defaults = DefaultRunOptions(processor_limit_at_start);
  std::string text;
  text.reserve(4096 + program_name.size());
  text += "Usage of ";
  text += program_name;
  text += ":\n";
  for (const OptionSpec* option : sorted) AppendUsageEntry(text, *option, defaults);
  return text;
}

}  // namespace runner
