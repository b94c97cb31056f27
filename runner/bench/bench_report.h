// The text of the benchmark report: header lines, name and result fields,
// failure and log blocks. The phase decides when each piece is written;
// these functions only build the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runner/text/text_sink.h"

namespace runner {

// The result of one benchmark run.
struct BenchResult {
  std::int64_t count = 0;             // iterations of the run
  std::int64_t measured_ns = 0;       // time while the clock ran
  std::uint64_t allocations = 0;      // allocations while the clock ran
  std::uint64_t allocated_bytes = 0;  // bytes allocated while the clock ran
};

// "goos", "goarch", "pkg" (only for a non-empty import path) and "cpu"
// (only for a non-empty brand name) lines.
std::string FormatHeaderLines(std::string_view os, std::string_view arch,
                              std::string_view import_path, std::string_view cpu);

// The run name padded with spaces to width, then a tab.
std::string FormatNameField(std::string_view run_name, std::size_t width);

// "<number> ns/op" with the precision and column count picked by the
// magnitude of ns_per_op, so that the decimal points of all rows line up.
std::string FormatTimePerOp(double ns_per_op);

// The count field, the time field (left out when the time per operation is
// 0), the memory fields when with_memory is set, and the line end.
std::string FormatResultFields(const BenchResult& result, bool with_memory);

// "--- FAIL: name" behind the marker byte in framed mode, then the log whole.
std::string FormatFailureBlock(bool framed, std::string_view name, std::string_view log);

// "--- BENCH: name" behind the marker byte in framed mode, then the log cut
// by TruncateBenchLog.
std::string FormatLogBlock(bool framed, std::string_view name, std::string_view log);

// The log up to its tenth line break, which is replaced by a truncation
// notice; a log with fewer than ten line breaks is returned whole.
std::string TruncateBenchLog(std::string_view log);

}  // namespace runner
