/*
 * Puts one marker byte before the whole text, not before each line in it.
 */
#include "runner/text/frame.h"

namespace runner {

std::string Frame(bool framed, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  if (framed) line += kMarkerByte;
  line += text;
  return line;
}

}  // namespace runner
