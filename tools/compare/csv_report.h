// The comparison as CSV (RFC 4180 quoting), one record per benchmark, metric
// and file, with full-precision numbers in the metric's own unit:
//
//   metric,benchmark,file,n,median,ci_low,ci_high,ci_level,q1,q3,
//   relative_spread,outliers,role,delta,p_value,test
//
// role: "single" (one file), "base", "compared", "too few samples" (no
// test can reach significance), "counted" (a counted metric: exact delta,
// no test), "unmatched" (nothing to compare with), "geomean" (the geometric
// mean of the medians; n is the number of benchmarks). test: "exact" or
// "normal" when a test was made. A p_value of 0 is below the smallest
// double (the normal approximation's tail underflows past about 1e-308).
#pragma once

#include <string>

#include "tools/compare/comparison.h"

namespace korvid::compare {

std::string RenderCsv(const Comparison& comparison);

}  // namespace korvid::compare
