// The option table: the 33 command-line options in registration order, each
// with its value kind, its usage text and the RunOptions field it fills.
// Defaults live in RunOptions itself, so the usage listing reads them from a
// default-constructed record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "runner/cli/run_options.h"

namespace runner {

enum class OptionKind {
  kFlag,
  kText,
  kSignedInt,
  kUnsignedInt,
  kDuration,
  kDurationOrCount,        // a positive duration or count
  kDurationOrCountOrZero,  // the same, or zero
  kVerbosity,
};

using OptionField = std::variant<bool RunOptions::*, std::string RunOptions::*,
                                 std::int64_t RunOptions::*, std::uint64_t RunOptions::*,
                                 DurationOrCount RunOptions::*, Verbosity RunOptions::*>;

struct OptionSpec {
  std::string_view name;  // without the dashes: "test.count"
  OptionKind kind;
  std::string_view usage;  // the first back-quoted word, if any, is the value name
  OptionField field;       // matches `kind` (signed integer and duration share int64_t)
};

inline constexpr std::size_t kOptionCount = 33;

// The options in registration order.
const std::array<OptionSpec, kOptionCount>& OptionTable();

// The option named `name` (compared byte for byte), or nullptr.
const OptionSpec* FindOption(std::string_view name);

// Flag and verbosity options never take the next argument as their value.
bool IsBooleanKind(OptionKind kind);

// The record before the command line is read: every field at its default,
// -test.parallel at the processor limit at start.
RunOptions DefaultRunOptions(int processor_limit_at_start);

// The text form of the option's value in `options` ("true", "1s", "100x",
// "test2json", a text as it is, ...).
std::string ValueText(const OptionSpec& option, const RunOptions& options);

// The text form of the kind's zero value; a default with this text form is
// not shown in the usage listing.
std::string_view ZeroValueText(OptionKind kind);

// The value name shown after the option in the usage listing and the usage
// text with the back quotes around that name removed. Without a back-quoted
// word the value name follows from the kind ("" for flags and verbosity).
struct UnquotedUsage {
  std::string value_name;
  std::string usage;
};
UnquotedUsage UnquoteUsage(const OptionSpec& option);

}  // namespace runner
