// Compiling the runner's regular expressions (name patterns and the list
// pattern) with one set of options, and wording compile errors as
// "error parsing regexp: <reason>: `<offending part>`".
#pragma once

#include <re2/re2.h>

#include <memory>
#include <string>
#include <string_view>

#include "runner/core/result.h"

namespace runner {

// Compiles `pattern` as UTF-8 RE2 syntax, case-sensitive, without logging.
Result<std::unique_ptr<const RE2>> CompileRegexp(std::string_view pattern);

// The error text for a failed compile, from RE2's error code and argument.
std::string RegexpErrorText(RE2::ErrorCode code, std::string_view offending_part);

}  // namespace runner
