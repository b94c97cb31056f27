// Fuzz target: the numbers of a benchmark result line. The input gives a
// run's iteration count, measured time, allocations and bytes, a flag for
// the memory fields, and a time per operation of its own. Every field must
// read back to the value it shows: the count and the memory figures
// exactly, the time per operation within half a unit of its last digit,
// with four significant digits from 0.001 ns up to 1000 ns, and with the
// decimal point in the same column on every line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "runner/bench/bench_report.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr std::string_view kTimeUnit = " ns/op";

std::uint64_t Take64(const std::uint8_t*& data, std::size_t& size) {
  std::uint64_t value = 0;
  const std::size_t n = size < 8 ? size : 8;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

std::vector<std::string_view> SplitAtTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// A right-aligned unsigned decimal in at least `width` columns.
std::uint64_t ReadPadded(std::string_view field, std::size_t width, const std::string& where) {
  FUZZ_CHECK(field.size() >= width, where + " field [" + std::string(field) + "]");
  const std::size_t first = field.find_first_not_of(' ');
  FUZZ_CHECK(first != std::string_view::npos, where);
  const std::string digits(field.substr(first));
  FUZZ_CHECK(digits.find_first_not_of("0123456789") == std::string::npos, where + " " + digits);
  FUZZ_CHECK(first == 0 || field.size() == width, where + " padding of [" + digits + "]");
  FUZZ_CHECK(digits.size() == 1 || digits[0] != '0', where + " leading zero " + digits);
  return std::strtoull(digits.c_str(), nullptr, 10);
}

// Checks the time field for a finite, non-negative time per operation.
void CheckTimeField(std::string_view field, double ns_per_op, const std::string& base) {
  const std::string where = base + " time [" + std::string(field) + "]";
  FUZZ_CHECK(
      field.size() > kTimeUnit.size() && field.substr(field.size() - kTimeUnit.size()) == kTimeUnit,
      where);
  const std::string_view number = field.substr(0, field.size() - kTimeUnit.size());
  const std::size_t first = number.find_first_not_of(' ');
  FUZZ_CHECK(first != std::string_view::npos, where);
  const std::string digits(number.substr(first));
  FUZZ_CHECK(digits.find_first_not_of("0123456789.") == std::string::npos, where);
  const std::size_t point = digits.find('.');
  const std::size_t decimals = point == std::string::npos ? 0 : digits.size() - point - 1;
  FUZZ_CHECK(decimals <= 7, where);
  // The integer part takes ten columns (more only when it has more digits).
  const std::size_t integer_columns = point == std::string::npos ? number.size() : first + point;
  const std::size_t integer_digits = point == std::string::npos ? digits.size() : point;
  FUZZ_CHECK(integer_columns == (integer_digits > 10 ? integer_digits : 10), where);

  const double shown = std::strtod(digits.c_str(), nullptr);
  const double half_unit = 0.5 * std::pow(10.0, -static_cast<double>(decimals));
  FUZZ_CHECK(std::fabs(shown - ns_per_op) <= half_unit * (1 + 1e-9) + ns_per_op * 1e-15, where);

  std::size_t significant = 0;
  bool leading = true;
  for (const char c : digits) {
    if (c == '.') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++significant;
  }
  if (ns_per_op >= 0.001) FUZZ_CHECK(significant >= 4, where);
  if (ns_per_op < 999.9) FUZZ_CHECK(significant <= 4, where);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  runner::BenchResult result;
  // A run has at least one iteration and never a negative time.
  result.count = static_cast<std::int64_t>(Take64(data, size) % kMax + 1);
  result.measured_ns = static_cast<std::int64_t>(Take64(data, size) % (kMax + 1));
  result.allocations = Take64(data, size);
  result.allocated_bytes = Take64(data, size);
  const bool with_memory = size > 0 && (data[0] & 1) != 0;
  if (size > 0) {
    ++data;
    --size;
  }
  const std::string base = "count " + std::to_string(result.count) + " ns " +
                           std::to_string(result.measured_ns) + " allocs " +
                           std::to_string(result.allocations) + " bytes " +
                           std::to_string(result.allocated_bytes);

  const std::string line = runner::FormatResultFields(result, with_memory);
  const std::string where = base + " line [" + line + "]";
  FUZZ_CHECK(!line.empty() && line.back() == '\n', where);
  FUZZ_CHECK(line.find('\n') == line.size() - 1, where);
  const std::vector<std::string_view> fields =
      SplitAtTabs(std::string_view(line).substr(0, line.size() - 1));
  const bool has_time = result.measured_ns != 0;
  FUZZ_CHECK(fields.size() == 1 + (has_time ? 1 : 0) + (with_memory ? 2 : 0), where);
  FUZZ_CHECK(ReadPadded(fields[0], 8, where) == static_cast<std::uint64_t>(result.count), where);
  if (has_time) {
    CheckTimeField(fields[1],
                   static_cast<double>(result.measured_ns) / static_cast<double>(result.count),
                   where);
  }
  if (with_memory) {
    const auto count = static_cast<std::uint64_t>(result.count);
    const std::string_view bytes = fields[fields.size() - 2];
    const std::string_view allocs = fields[fields.size() - 1];
    FUZZ_CHECK(bytes.size() > 5 && bytes.substr(bytes.size() - 5) == " B/op", where);
    FUZZ_CHECK(allocs.size() > 10 && allocs.substr(allocs.size() - 10) == " allocs/op", where);
    FUZZ_CHECK(
        ReadPadded(bytes.substr(0, bytes.size() - 5), 8, where) == result.allocated_bytes / count,
        where);
    FUZZ_CHECK(
        ReadPadded(allocs.substr(0, allocs.size() - 10), 8, where) == result.allocations / count,
        where);
  }

  // Any finite, non-negative time per operation, not only ratios of counts.
  double ns_per_op = 0;
  if (size >= sizeof ns_per_op) {
    std::memcpy(&ns_per_op, data, sizeof ns_per_op);
    if (std::isfinite(ns_per_op) && ns_per_op > 0) {
      const std::string field = runner::FormatTimePerOp(ns_per_op);
      char shown[64];
      std::snprintf(shown, sizeof shown, "%.17g", ns_per_op);
      CheckTimeField(field, ns_per_op, std::string("time per op ") + shown);
    }
  }
  return 0;
}
