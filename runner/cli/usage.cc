#include "runner/cli/usage.h"

#include <algorithm>
#include <vector>

#include "runner/cli/option_table.h"
#include "runner/text/quote.h"

namespace runner {
namespace {

// One entry: "  -name value\n    \tusage (default ...)\n".
std::string UsageEntry(const OptionSpec& option, const RunOptions& defaults) {
  const UnquotedUsage unquoted = UnquoteUsage(option);
  std::string entry = "  -";
  entry += option.name;
  if (!unquoted.value_name.empty()) {
    entry += ' ';
    entry += unquoted.value_name;
  }
  entry += "\n    \t";
  for (const char c : unquoted.usage) {
    entry += c;
    if (c == '\n') entry += "    \t";  // a multi-line usage text stays indented
  }
  const std::string default_text = ValueText(option, defaults);
  if (default_text != ZeroValueText(option.kind)) {
    entry += " (default ";
    entry += option.kind == OptionKind::kText ? Quote(default_text) : default_text;
    entry += ')';
  }
  entry += '\n';
  return entry;
}

}  // namespace

std::string UsageText(const std::string& program_name, int processor_limit_at_start) {
  std::vector<const OptionSpec*> sorted;
  for (const OptionSpec& option : OptionTable()) sorted.push_back(&option);
  std::sort(sorted.begin(), sorted.end(),
            [](const OptionSpec* a, const OptionSpec* b) { return a->name < b->name; });

  const RunOptions defaults = DefaultRunOptions(processor_limit_at_start);
  std::string text = "Usage of " + program_name + ":\n";
  for (const OptionSpec* option : sorted) text += UsageEntry(*option, defaults);
  return text;
}

}  // namespace runner
