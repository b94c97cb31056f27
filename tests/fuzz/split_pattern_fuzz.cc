// Fuzz target: splitting a name pattern into alternatives and levels. The
// split only removes the separators it splits at, so joining the parts
// with them again must give back the text; and no part may end inside an
// escape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runner/select/name_pattern.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_text.h"

namespace {

// True when `element` ends with an odd run of backslashes, that is, with an
// escape that has lost the byte it escapes.
bool EndsInsideEscape(std::string_view element) {
  std::size_t backslashes = 0;
  while (backslashes < element.size() && element[element.size() - 1 - backslashes] == '\\') {
    ++backslashes;
  }
  return backslashes % 2 == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = korvid_fuzz::AsText(data, size);
  const std::string where = "pattern " + korvid_fuzz::Visible(text);
  const runner::NamePattern pattern = runner::SplitNamePattern(text);

  FUZZ_CHECK(pattern.empty() == text.empty(), where);
  std::string joined;
  for (std::size_t a = 0; a < pattern.alternatives.size(); ++a) {
    const auto& levels = pattern.alternatives[a];
    FUZZ_CHECK(!levels.empty(), where);
    if (a > 0) joined += '|';
    for (std::size_t l = 0; l < levels.size(); ++l) {
      if (l > 0) joined += '/';
      joined += levels[l];
      // Only the last element of the text may end in a lone backslash.
      const bool last = a + 1 == pattern.alternatives.size() && l + 1 == levels.size();
      FUZZ_CHECK(last || !EndsInsideEscape(levels[l]),
                 where + " element " + korvid_fuzz::Visible(levels[l]));
    }
  }
  FUZZ_CHECK(joined == text, where + " joined " + korvid_fuzz::Visible(joined));
  return 0;
}
