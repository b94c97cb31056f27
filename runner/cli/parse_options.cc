/*
 * Walks the argument list once from the left and turns it into a RunOptions record, or into an
 * exit status with the text to print. Each name is looked up in the option table, and the member
 * pointer found there selects, through std::visit, both the parser and the field to fill. The
 * first error ends the walk and the values stored so far are dropped, so the caller gets a full
 * record or none.
 */
#include "runner/cli/parse_options.h"

#include <string_view>

#include "runner/cli/option_table.h"
#include "runner/cli/option_values.h"
#include "runner/cli/usage.h"
#include "runner/core/exit_status.h"
#include "runner/core/result.h"
#include "runner/text/quote.h"

namespace runner {
namespace {

// Parses a value by the kind of the field it is stored in.
struct ValueSetter {
  const OptionSpec& option;
  std::string_view text;
  RunOptions& options;

  // Returns std::nullopt on success and the reason otherwise. The error path leaves before the
  // assignment, so the field keeps its earlier value.
  template <typename T, typename Parsed>
  std::optional<std::string> Store(T RunOptions::*field, Result<Parsed> parsed) const {
    if (!parsed.ok()) return parsed.error();
    options.*field = std::move(parsed).value();
    return std::nullopt;
  }
  std::optional<std::string> operator()(bool RunOptions::*field) const {
    return Store(field, ParseFlagValue(text));
  }
  std::optional<std::string> operator()(std::string RunOptions::*field) const {
    options.*field = std::string(text);
    return std::nullopt;
  }
  std::optional<std::string> operator()(std::int64_t RunOptions::*field) const {
    // Signed integers and durations share one field type, so only the kind can tell them apart.
    if (option.kind == OptionKind::kDuration) return Store(field, ParseDurationValue(text));
    return Store(field, ParseSignedValue(text));
  }
  std::optional<std::string> operator()(std::uint64_t RunOptions::*field) const {
    return Store(field, ParseUnsignedValue(text));
  }
  std::optional<std::string> operator()(DurationOrCount RunOptions::*field) const {
    return Store(
        field, ParseDurationOrCountValue(text, option.kind == OptionKind::kDurationOrCountOrZero));
  }
  std::optional<std::string> operator()(Verbosity RunOptions::*field) const {
    return Store(field, ParseVerbosityValue(text));
  }
};

// Parses `text` by the option's kind and stores it; returns the reason on a
// bad value and leaves `options` unchanged then.
std::optional<std::string> SetOptionValue(const OptionSpec& option, std::string_view text,
                                          RunOptions& options) {
  return std::visit(ValueSetter{option, text, options}, option.field);
}

}  // namespace

ParseOutcome ParseOptions(const std::vector<std::string>& args, const std::string& program_name,
                          int processor_limit_at_start) {
  RunOptions options = DefaultRunOptions(processor_limit_at_start);
  ParseOutcome outcome;
  // outcome.options is still empty whenever this runs, and that is how the caller recognizes a
  // failure.
  const auto fail = [&](std::string message) {
    outcome.exit_status = kExitUsage;
    outcome.error_text =
        std::move(message) + "\n" + UsageText(program_name, processor_limit_at_start);
    return outcome;
  };

  std::size_t next = 0;
  while (next < args.size()) {
    const std::string& argument = args[next];
    // A lone "-" stops here without being consumed, so it stays in leftover, unlike "--" below.
    if (argument.size() < 2 || argument[0] != '-') break;
    const bool two_dashes = argument[1] == '-';
    if (two_dashes && argument.size() == 2) {  // "--" ends the options and is consumed
      ++next;
      break;
    }
    std::string_view name = std::string_view(argument).substr(two_dashes ? 2 : 1);
    // Refuses a third dash, as in "---x", and a missing name, as in "-=x".
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return fail("bad flag syntax: " + argument);
    }
    ++next;

    // An "=" from the second byte of the name on starts the value.
    std::optional<std::string_view> value;
    // Only the first "=" splits, so "-name=a=b" has the value "a=b". An empty value after "="
    // still counts as given.
    if (const std::size_t equals = name.find('=', 1); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }

    const OptionSpec* option = FindOption(name);
    if (option == nullptr) {
      if (name == "help" || name == "h") {
        outcome.exit_status = kExitPass;
        outcome.error_text = UsageText(program_name, processor_limit_at_start);
        return outcome;
      }
      return fail("flag provided but not defined: -" + std::string(name));
    }

    if (IsBooleanKind(option->kind)) {
      // A following word is not read as the value: in "-test.v false" the option becomes true, and
      // "false" ends the options as the first plain word.
      if (!value) {
        value = "true";
      }
      if (std::optional<std::string> reason = SetOptionValue(*option, *value, options)) {
        return fail("invalid boolean value " + Quote(*value) + " for -" + std::string(name) + ": " +
                    *reason);
      }
      continue;
    }
    if (!value) {
      if (next == args.size()) return fail("flag needs an argument: -" + std::string(name));
      // The next argument is taken whatever it looks like, even with a leading dash. Moving next
      // past it keeps the loop from reading it as an option.
      value = args[next++];
    }
    if (std::optional<std::string> reason = SetOptionValue(*option, *value, options)) {
      return fail("invalid value " + Quote(*value) + " for flag -" + std::string(name) + ": " +
                  *reason);
    }
  }

  // Everything from the stopping point on is kept, including later arguments that look like
  // options.
  outcome.leftover.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  outcome.options = std::move(options);
  return outcome;
}

}  // namespace runner
