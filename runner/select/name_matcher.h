// NameMatcher: decides whether a registered test or benchmark name is
// selected by a selection pattern (-test.run or -test.bench) and not skipped
// by the skip pattern (-test.skip). Patterns are split per level, rewritten
// and compiled once, at creation; matching is an unanchored search per level.
#pragma once

#include <re2/re2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner/core/result.h"

namespace runner {

class NameMatcher {
 public:
  // Splits, rewrites and verifies both patterns. On the first invalid element
  // returns the complete message line ("testing: invalid regexp for ...\n").
  static Result<NameMatcher> Create(std::string_view selection, std::string_view option_name,
                                    std::string_view skip);

  struct Match {
    std::string full_name;
    bool selected = false;
    bool partial = false;  // the pattern has more levels than the name
  };
  Match FullName(std::string_view name) const;

 private:
  // One compiled element per level; nullptr for an empty element, which
  // matches every level.
  using Alternative = std::vector<std::unique_ptr<const RE2>>;
  // No alternatives: the empty pattern.
  using CompiledPattern = std::vector<Alternative>;

  struct Acceptance {
    bool accepted = false;
    bool partial = false;
  };
  static Result<CompiledPattern> Compile(std::string_view text, std::string_view option_name);
  static Acceptance Accept(const CompiledPattern& pattern,
                           const std::vector<std::string_view>& levels);

  CompiledPattern selection_;
  CompiledPattern skip_;
};

}  // namespace runner
