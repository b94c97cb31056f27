// The comparison laid out as tables of text cells, one per metric, with the
// notes that belong under each: the shape shared by the aligned-text and the
// Markdown report.
//
// One file: benchmark, median, 95% CI of the median, samples.
// Two or more: the same three columns per file, and after each file but the
// base its delta of medians ("~" when p > 0.05 or untested) and p-value
// ("n<4" when a side has fewer than 4 samples); then a geomean row.
#pragma once

#include <string>
#include <vector>

#include "tools/compare/comparison.h"

namespace korvid::compare {

struct ReportTable {
  std::string title;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> notes;
};

struct Report {
  std::vector<ReportTable> tables;
  std::vector<std::string> notes;  // about the whole comparison
};

Report BuildReport(const Comparison& comparison);

}  // namespace korvid::compare
