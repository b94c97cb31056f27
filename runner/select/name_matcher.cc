/*
 * Compiles a selection and a skip pattern into alternatives, each a list of regular expressions by
 * level, and tests slash-separated names against them. Create returns a matcher only when both
 * patterns compile. FullName cuts a name into levels and puts them to Accept for the selection
 * first and then for the skip pattern, which can only take a selected name away.
 */
#include "runner/select/name_matcher.h"

#include <fmt/core.h>

#include <algorithm>

#include "runner/select/name_pattern.h"
#include "runner/select/regexp_compile.h"
#include "runner/select/rewrite_name.h"
#include "runner/text/quote.h"

namespace runner {

Result<NameMatcher::CompiledPattern> NameMatcher::Compile(std::string_view text,
                                                          std::string_view option_name) {
  const NamePattern pattern = SplitNamePattern(text);
  const bool alternation = pattern.alternatives.size() > 1;
  CompiledPattern compiled;
  for (std::size_t a = 0; a < pattern.alternatives.size(); ++a) {
    Alternative alternative;
    for (std::size_t e = 0; e < pattern.alternatives[a].size(); ++e) {
      const std::string element = RewriteName(pattern.alternatives[a][e]);
      if (element.empty()) {
        // An empty element still takes its place, so that the index of a later element remains its
        // level.
        alternative.push_back(nullptr);
        continue;
      }
      Result<std::unique_ptr<const RE2>> regexp = CompileRegexp(element);
      if (!regexp.ok()) {
        std::string error = fmt::format("element {} of {} ({}): {}", e, option_name, Quote(element),
                                        regexp.error());
        // Both indexes count from 0: a bad second element in the second alternative reads
        // "alternation 1 of element 1 of -test.run".
        if (alternation) error = fmt::format("alternation {} of {}", a, error);
        return Result<CompiledPattern>::Error("testing: invalid regexp for " + error + "\n");
      }
      alternative.push_back(std::move(regexp).value());
    }
    compiled.push_back(std::move(alternative));
  }
  return Result<CompiledPattern>::Ok(std::move(compiled));
}

Result<NameMatcher> NameMatcher::Create(std::string_view selection, std::string_view option_name,
                                        std::string_view skip) {
  Result<CompiledPattern> selection_pattern = Compile(selection, option_name);
  if (!selection_pattern.ok()) return Result<NameMatcher>::Error(selection_pattern.error());
  Result<CompiledPattern> skip_pattern = Compile(skip, "-test.skip");
  if (!skip_pattern.ok()) return Result<NameMatcher>::Error(skip_pattern.error());
  NameMatcher matcher;
  matcher.selection_ = std::move(selection_pattern).value();
  matcher.skip_ = std::move(skip_pattern).value();
  return Result<NameMatcher>::Ok(std::move(matcher));
}

// The first alternative that accepts decides, its partial flag included. With the alternatives a/b
// and a, the name a is accepted as partial, although the second one would match it in full.
NameMatcher::Acceptance NameMatcher::Accept(const CompiledPattern& pattern,
                                            const std::vector<std::string_view>& levels) {
  for (const Alternative& alternative : pattern) {
    bool accepted = true;
    // Only the levels that both sides have are tested. Two elements against the name A test one
    // level and give a partial match; one element against A/b/c tests A and accepts whatever
    // follows.
    const std::size_t tested = std::min(alternative.size(), levels.size());
    for (std::size_t i = 0; i < tested && accepted; ++i) {
      const RE2* element = alternative[i].get();
      accepted = element == nullptr ||
                 RE2::PartialMatch(re2::StringPiece(levels[i].data(), levels[i].size()), *element);
    }
    if (accepted) return {true, alternative.size() > levels.size()};
  }
  return {false, false};
}

NameMatcher::Match NameMatcher::FullName(std::string_view name) const {
  Match match;
  match.full_name = std::string(name);

  std::vector<std::string_view> levels;
  // Each slash ends a level, so "A/" gives A and an empty level, and an empty name gives one empty
  // level.
  for (std::size_t start = 0;;) {
    const std::size_t slash = name.find('/', start);
    levels.push_back(name.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }

  // Accept refuses every name when there are no alternatives, so an empty selection must bypass it
  // to select everything.
  if (!selection_.empty()) {
    const Acceptance selected = Accept(selection_, levels);
    if (!selected.accepted) return match;
    match.partial = selected.partial;
  }
  if (!skip_.empty()) {
    const Acceptance skipped = Accept(skip_, levels);
    // A partial skip match must not skip: with the skip pattern A/b, the name A stays selected so
    // that its other subtests can run, while A/b and A/b/c are left out.
    if (skipped.accepted && !skipped.partial) {
      // The selection may have set this above; a skipped name does not carry it.
      match.partial = false;
      return match;
    }
  }
  match.selected = true;
  return match;
}

}  // namespace runner
