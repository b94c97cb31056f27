/*
 * Reduces a set of rounds to a median and range, writes result rows as CSV and JSON, and reads the
 * CSV back. Both writers print figures through the same rounding formatter, so a value read back
 * is the rounded one. An absent figure or ratio is three empty fields in the CSV but missing
 * members in the JSON. The CSV writer and reader both go by column position, so a change to
 * kCsvHeader has to be made in both.
 */
#include "bench/field/sweep_record.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace korvid::field {
namespace {

// Six significant digits without trailing zeros: 2.50 gives 2.5, and 1234567 gives 1.23457e+06.
std::string Number(double value) { return fmt::format("{:.6g}", value); }

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Fields are written without quoting: no name the sweep makes holds a comma.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = line.find(',');
    fields.push_back(line.substr(0, comma));
    // The field is stored before this test, so n commas give n + 1 fields, and a row ending in a
    // comma keeps its empty note.
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

std::optional<double> ParseDouble(std::string_view text) {
  // strtod needs a terminated string, which a view into the middle of a line is not.
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The end check refuses trailing text such as 1.5x. Empty text needs its own test, because there
  // the start is also the end.
  if (copy.empty() || end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

template <class Int>
std::optional<Int> ParseInt(std::string_view text) {
  Int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too large for Int comes back as an error; the end check refuses 12x and 3.5, where
  // parsing stops early.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

Spread SpreadOf(std::span<const double> values) {
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  // Sorted values 1, 2, 4, 9 give (2 + 4) / 2 = 3; with three values it is the one at index 1.
  const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  return Spread{median, sorted.front(), sorted.back()};
}

void WriteCsv(std::FILE* out, std::span<const SweepRow> rows) {
  fmt::print(out, "{}\n", kCsvHeader);
  for (const SweepRow& row : rows) {
    const auto spread = [](const std::optional<Spread>& s) {
      return s ? fmt::format("{},{},{}", Number(s->median), Number(s->low), Number(s->high))
               : std::string(",,");
    };
    // Eleven placeholders fill the 15 columns, as each spread supplies three, even when it is
    // absent.
    fmt::print(out, "{},{},{},{},{},{},{},{},{},{},{}\n", row.key_set, row.workload, row.map,
               row.entries, row.unit, row.status, spread(row.figure), spread(row.ratio),
               row.ratio_against, row.rounds, row.note);
  }
}

void WriteJson(std::FILE* out, const std::vector<std::pair<std::string, std::string>>& run,
               std::span<const SweepRow> rows) {
  fmt::print(out, "{{\n  \"run\": {{");
  for (std::size_t i = 0; i < run.size(); ++i) {
    // The comma is printed before each member but the first, since JSON allows none after the
    // last.
    fmt::print(out, "{}\n    {}: {}", i == 0 ? "" : ",", JsonString(run[i].first),
               JsonString(run[i].second));
  }
  fmt::print(out, "\n  }},\n  \"rows\": [");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SweepRow& row = rows[i];
    std::string members = fmt::format(
        "\"key_set\": {}, \"workload\": {}, \"map\": {}, \"entries\": {}, \"unit\": {}, "
        "\"status\": {}",
        JsonString(row.key_set), JsonString(row.workload), JsonString(row.map), row.entries,
        JsonString(row.unit), JsonString(row.status));
    if (row.figure) {
      members +=
          fmt::format(", \"median\": {}, \"low\": {}, \"high\": {}", Number(row.figure->median),
                      Number(row.figure->low), Number(row.figure->high));
    }
    if (row.ratio) {
      members += fmt::format(
          ", \"ratio\": {}, \"ratio_low\": {}, \"ratio_high\": {}, \"ratio_against\": {}",
          Number(row.ratio->median), Number(row.ratio->low), Number(row.ratio->high),
          JsonString(row.ratio_against));
    }
    members += fmt::format(", \"rounds\": {}", row.rounds);
    if (!row.note.empty()) members += fmt::format(", \"note\": {}", JsonString(row.note));
    fmt::print(out, "{}\n    {{{}}}", i == 0 ? "" : ",", members);
  }
  fmt::print(out, "\n  ]\n}}\n");
}

std::optional<std::vector<SweepRow>> ReadCsv(std::string_view text) {
  std::vector<SweepRow> rows;
  bool header = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline takes all the remaining text, which is then emptied so that
    // the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (header) {
      if (line != kCsvHeader) return std::nullopt;
      header = false;
      continue;
    }
    const std::vector<std::string_view> f = SplitFields(line);
    // A blank line counts as one field, so it makes the whole text fail instead of being passed
    // over.
    if (f.size() != 15) return std::nullopt;
    SweepRow row;
    row.key_set = f[0];
    row.workload = f[1];
    row.map = f[2];
    const auto entries = ParseInt<std::int64_t>(f[3]);
    const auto rounds = ParseInt<int>(f[13]);
    if (!entries || !rounds) return std::nullopt;
    row.entries = *entries;
    row.unit = f[4];
    row.status = f[5];
    row.rounds = *rounds;
    row.note = f[14];
    row.ratio_against = f[12];
    // The outer optional says whether the fields could be read, the inner one whether the row has
    // the figure. Three empty fields are a successful read of no figure; a partly filled trio is a
    // failure.
    const auto read_spread = [&](std::size_t first) -> std::optional<std::optional<Spread>> {
      if (f[first].empty() && f[first + 1].empty() && f[first + 2].empty())
        return std::optional<Spread>();
      const auto a = ParseDouble(f[first]), b = ParseDouble(f[first + 1]),
                 c = ParseDouble(f[first + 2]);
      if (!a || !b || !c) return std::nullopt;
      return std::optional<Spread>(Spread{*a, *b, *c});
    };
    const auto figure = read_spread(6);
    const auto ratio = read_spread(9);
    if (!figure || !ratio) return std::nullopt;
    row.figure = *figure;
    row.ratio = *ratio;
    rows.push_back(std::move(row));
  }
  // Empty text never enters the loop and is refused here, while a header alone gives an empty list
  // of rows.
  if (header) return std::nullopt;
  return rows;
}

}  // namespace korvid::field
