/*
 * Writes benchmark run records to an open stream as JSON or CSV, flushing the stream but leaving
 * it open. JSON goes out in one pass over the records, while CSV first gathers the column names,
 * since the header precedes the rows. In both, is_text decides whether a value is quoted and
 * escaped or printed as it stands.
 */
#include "machine_report.h"

#include <fmt/core.h>

#include <algorithm>

namespace korvid::bench {
namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string CsvCell(const RunField& field) {
  // A bare null becomes an empty cell, just like a field the run lacks.
  if (!field.is_text) return field.value == "null" ? "" : field.value;
  std::string out = "\"";
  // Inner quotes are doubled: a"b becomes "a""b".
  for (const char c : field.value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + '"';
}

}  // namespace

void WriteJson(std::FILE* out, const std::string& document_start,
               const std::vector<RunRecord>& records) {
  fmt::print(
      out, "{}",
      document_start.empty() ? "{\n  \"context\": {},\n  \"benchmarks\": [\n" : document_start);
  for (std::size_t i = 0; i < records.size(); ++i) {
    fmt::print(out, "{}    {{", i == 0 ? "" : ",\n");
    for (std::size_t j = 0; j < records[i].size(); ++j) {
      const RunField& field = records[i][j];
      fmt::print(out, "{}\n      {}: {}", j == 0 ? "" : ",", JsonString(field.key),
                 field.is_text ? JsonString(field.value) : field.value);
    }
    fmt::print(out, "\n    }}");
  }
  // Closes the array and object that the start text opened.
  fmt::print(out, "{}  ]\n}}\n", records.empty() ? "" : "\n");
  std::fflush(out);
}

void WriteCsv(std::FILE* out, const std::vector<RunRecord>& records) {
  std::vector<std::string> columns;
  for (const RunRecord& record : records) {
    for (const RunField& field : record) {
      // Columns keep first-seen order: runs with a,b then a,c give a,b,c.
      if (std::find(columns.begin(), columns.end(), field.key) == columns.end()) {
        columns.push_back(field.key);
      }
    }
  }
  // Header names are quoted only when they need it, as a counter's name might.
  std::string header;
  for (const std::string& column : columns) {
    const bool plain = column.find_first_of(",\"\n") == std::string::npos;
    header += (header.empty() ? "" : ",") + (plain ? column : CsvCell({"", column, true}));
  }
  fmt::print(out, "{}\n", header);
  for (const RunRecord& record : records) {
    std::string line;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) line += ',';
      // Matching by name keeps cells under their header whatever a record's field order.
      const auto field = std::find_if(record.begin(), record.end(),
                                      [&](const RunField& f) { return f.key == columns[c]; });
      if (field != record.end()) line += CsvCell(*field);
    }
    fmt::print(out, "{}\n", line);
  }
  std::fflush(out);
}

}  // namespace korvid::bench
