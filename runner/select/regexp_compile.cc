/*
 * Compiles patterns with RE2 and turns a failure into an error value instead of a log line.
 * CompileRegexp picks the options and the offending part, RegexpErrorText builds the message
 * around it, and ErrorReason supplies the fixed wording for the error code.
 */
#include "runner/select/regexp_compile.h"

namespace runner {
namespace {

std::string_view ErrorReason(RE2::ErrorCode code) {
  switch (code) {
    case RE2::NoError:
      return "no error";
    case RE2::ErrorInternal:
      return "internal error";
    case RE2::ErrorBadEscape:
      return "invalid escape sequence";
    case RE2::ErrorBadCharClass:
      return "invalid character class";
    case RE2::ErrorBadCharRange:
      return "invalid character class range";
    case RE2::ErrorMissingBracket:
      return "missing closing ]";
    case RE2::ErrorMissingParen:
      return "missing closing )";
    case RE2::ErrorUnexpectedParen:
      return "unexpected )";
    case RE2::ErrorTrailingBackslash:
      return "trailing backslash at end of expression";
    case RE2::ErrorRepeatArgument:
      return "missing argument to repetition operator";
    case RE2::ErrorRepeatSize:
      return "invalid repeat count";
    case RE2::ErrorRepeatOp:
      return "invalid nested repetition operator";
    case RE2::ErrorBadPerlOp:
      return "invalid or unsupported Perl syntax";
    case RE2::ErrorBadUTF8:
      return "invalid UTF-8";
    case RE2::ErrorBadNamedCapture:
      return "invalid named capture group";
    case RE2::ErrorPatternTooLarge:
      return "expression too large";
  }
  // Placed after the switch rather than in a default case, so a code without a case still gets a
  // text.
  return "invalid regular expression";
}

}  // namespace

// ErrorMissingParen with the part "(a" gives "error parsing regexp: missing closing ): `(a`".
std::string RegexpErrorText(RE2::ErrorCode code, std::string_view offending_part) {
  std::string text = "error parsing regexp: ";
  text += ErrorReason(code);
  text += ": `";
  text += offending_part;
  text += '`';
  return text;
}

Result<std::unique_ptr<const RE2>> CompileRegexp(std::string_view pattern) {
  RE2::Options options;
  // The caller receives the error in the Result, so RE2 must not also write it to its own log.
  options.set_log_errors(false);
  options.set_encoding(RE2::Options::EncodingUTF8);
  auto compiled =
      std::make_unique<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  // RE2's constructor does not throw on a bad pattern; the failure shows only in ok().
  if (!compiled->ok()) {
    // RE2 names no part for invalid UTF-8 or for an expression that is too
    // large to compile; the whole pattern is the offending part then.
    const bool whole = compiled->error_code() == RE2::ErrorBadUTF8 ||
                       compiled->error_code() == RE2::ErrorPatternTooLarge;
    // The view of error_arg() points into the compiled object, so the message has to be built as
    // its own string before that object is destroyed on return.
    return Result<std::unique_ptr<const RE2>>::Error(RegexpErrorText(
        compiled->error_code(), whole ? pattern : std::string_view(compiled->error_arg())));
  }
  return Result<std::unique_ptr<const RE2>>::Ok(std::move(compiled));
}

}  // namespace runner
