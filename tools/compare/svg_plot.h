// The comparison drawn as one SVG picture: a panel per metric, a row per
// benchmark, and in each row one line per file (the base first): every
// sample as a dot, the interval of the median as a bar, the median as a
// tick. The panel's value axis is shared by its rows and turns logarithmic
// when the values span more than a factor of 100. Beside each compared row
// stands its delta and p-value, as in the table. Benchmarks with nothing to
// compare with are listed under the table only.
#pragma once

#include <string>

#include "tools/compare/comparison.h"

namespace korvid::compare {

std::string RenderSvg(const Comparison& comparison);

}  // namespace korvid::compare
