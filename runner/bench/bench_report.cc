#include "runner/bench/bench_report.h"

#include <fmt/format.h>

#include "runner/text/frame.h"

namespace runner {
namespace {

// A run's log shows at most this many lines in its log block.
constexpr int kLogBlockLines = 10;

std::string FormatBlock(bool framed, std::string_view word, std::string_view name,
                        std::string_view body) {
  std::string text = Frame(framed, fmt::format("--- {}: {}\n", word, name));
  text += body;
  return text;
}

}  // namespace

std::string FormatHeaderLines(std::string_view os, std::string_view arch,
                              std::string_view import_path, std::string_view cpu) {
  std::string text = fmt::format("goos: {}\ngoarch: {}\n", os, arch);
  if (!import_path.empty()) text += fmt::format("pkg: {}\n", import_path);
  if (!cpu.empty()) text += fmt::format("cpu: {}\n", cpu);
  return text;
}

std::string FormatNameField(std::string_view run_name, std::size_t width) {
  return fmt::format("{:<{}}\t", run_name, width);
}

std::string FormatTimePerOp(double ns_per_op) {
  // Each threshold is a power of ten less half a unit of the next row's last
  // digit, so a value that would round up to the next power takes its row.
  struct Row {
    double at_least;
    int precision;
  };
  static constexpr Row kRows[] = {
      {999.95, 0},   {99.995, 1},    {9.9995, 2},     {0.99995, 3},
      {0.099995, 4}, {0.0099995, 5}, {0.00099995, 6},
  };
  const double magnitude = ns_per_op < 0 ? -ns_per_op : ns_per_op;
  int precision = 7;
  for (const Row& row : kRows) {
    if (magnitude >= row.at_least) {
      precision = row.precision;
      break;
    }
  }
  // Ten columns for the integer part, plus the point and the digits after it.
  const int columns = precision == 0 ? 10 : 10 + 1 + precision;
  return fmt::format("{:{}.{}f} ns/op", ns_per_op, columns, precision);
}

std::string FormatResultFields(const BenchResult& result, bool with_memory) {
  std::string text = fmt::format("{:8d}", result.count);
  const double ns_per_op =
      static_cast<double>(result.measured_ns) / static_cast<double>(result.count);
  if (ns_per_op != 0) {
    text += '\t';
    text += FormatTimePerOp(ns_per_op);
  }
  if (with_memory) {
    std::uint64_t bytes_per_op = 0;
    std::uint64_t allocs_per_op = 0;
    if (result.count > 0) {
      const auto count = static_cast<std::uint64_t>(result.count);
      bytes_per_op = result.allocated_bytes / count;
      allocs_per_op = result.allocations / count;
    }
    text += fmt::format("\t{:8d} B/op\t{:8d} allocs/op", bytes_per_op, allocs_per_op);
  }
  text += '\n';
  return text;
}

std::string FormatFailureBlock(bool framed, std::string_view name, std::string_view log) {
  return FormatBlock(framed, "FAIL", name, log);
}

std::string FormatLogBlock(bool framed, std::string_view name, std::string_view log) {
  return FormatBlock(framed, "BENCH", name, TruncateBenchLog(log));
}

std::string TruncateBenchLog(std::string_view log) {
  int breaks = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] != '\n' || ++breaks < kLogBlockLines) continue;
    std::string text(log.substr(0, i));
    text += "\n\t... [output truncated]\n";
    return text;
  }
  return std::string(log);
}

}  // namespace runner
