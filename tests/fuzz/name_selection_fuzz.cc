// Fuzz target: rewriting, verifying and matching name patterns. The input
// is a pattern text, a NUL byte, and a name. Rewriting must leave only
// printable characters that are not white space, and be idempotent;
// verification must accept exactly the patterns whose rewritten elements
// all compile; a name selected in full by a pattern must be skipped by the
// same pattern.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runner/select/name_matcher.h"
#include "runner/select/name_pattern.h"
#include "runner/select/regexp_compile.h"
#include "runner/select/rewrite_name.h"
#include "runner/text/printable.h"
#include "runner/text/utf8.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_text.h"

namespace {

using korvid_fuzz::Visible;

// Property messages are built only when a property breaks: building them
// for every input would cost more than the checks.
void CheckRewritten(std::string_view element, const std::string& rewritten) {
  const auto where = [&] {
    return "element " + Visible(element) + " rewritten " + Visible(rewritten);
  };
  for (std::string_view rest = rewritten; !rest.empty();) {
    const runner::DecodedRune decoded = runner::DecodeRune(rest);
    const bool invalid = decoded.rune == runner::kReplacementRune && decoded.width == 1;
    FUZZ_CHECK(!invalid, where());
    FUZZ_CHECK(runner::IsPrintable(decoded.rune) && !runner::IsWhiteSpace(decoded.rune), where());
    rest.remove_prefix(decoded.width);
  }
  FUZZ_CHECK(runner::RewriteName(rewritten) == rewritten, where());
}

bool EveryElementCompiles(std::string_view text) {
  for (const auto& levels : runner::SplitNamePattern(text).alternatives) {
    for (const std::string& element : levels) {
      const std::string rewritten = runner::RewriteName(element);
      CheckRewritten(element, rewritten);
      if (!rewritten.empty() && !runner::CompileRegexp(rewritten).ok()) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Long patterns only make compiling slow; the interesting bytes fit well
  // within this.
  if (size > 4096) return 0;
  const std::string_view input = korvid_fuzz::AsText(data, size);
  const std::size_t nul = input.find('\0');
  const std::string_view pattern = input.substr(0, nul);
  const std::string_view name =
      nul == std::string_view::npos ? std::string_view("TestMapRetention") : input.substr(nul + 1);
  const auto where = [&] { return "pattern " + Visible(pattern) + " name " + Visible(name); };

  const bool compiles = EveryElementCompiles(pattern);
  runner::Result<runner::NameMatcher> selection =
      runner::NameMatcher::Create(pattern, "-test.run", "");
  FUZZ_CHECK(selection.ok() == compiles, where());
  runner::Result<runner::NameMatcher> as_skip =
      runner::NameMatcher::Create("", "-test.run", pattern);
  FUZZ_CHECK(as_skip.ok() == compiles, where());
  if (!compiles) {
    const std::string& message = selection.error();
    FUZZ_CHECK(message.rfind("testing: invalid regexp for ", 0) == 0, where());
    FUZZ_CHECK(message.back() == '\n', where());
    FUZZ_CHECK(message.find("-test.run") != std::string::npos, where());
    FUZZ_CHECK(as_skip.error().find("-test.skip") != std::string::npos, where());
    return 0;
  }

  const runner::NameMatcher::Match selected = selection.value().FullName(name);
  FUZZ_CHECK(selected.full_name == name, where());
  FUZZ_CHECK(!selected.partial || selected.selected, where());
  FUZZ_CHECK(!pattern.empty() || (selected.selected && !selected.partial), where());
  // The empty selection selects everything the skip pattern leaves.
  const runner::NameMatcher::Match left = as_skip.value().FullName(name);
  FUZZ_CHECK(left.selected != (selected.selected && !selected.partial) || pattern.empty(), where());

  runner::Result<runner::NameMatcher> both =
      runner::NameMatcher::Create(pattern, "-test.run", pattern);
  FUZZ_CHECK(both.ok(), where());
  const runner::NameMatcher::Match skipped = both.value().FullName(name);
  if (selected.selected && !selected.partial && !pattern.empty()) {
    FUZZ_CHECK(!skipped.selected, where());
  }
  if (selected.partial) FUZZ_CHECK(skipped.selected && skipped.partial, where());
  return 0;
}
