// The sweep's results: one row per key set, workload, map, size and unit,
// and the two files they are written to. A workload a map cannot do is a
// row with status "unsupported" and no figures, never a zero; one the plan
// leaves out is "skipped", with the reason in the note.
//
// CSV columns, in this order (kCsvHeader):
//   key_set, workload, map, entries, unit, status,
//   median, low, high          the figure: for times the median of the
//                              rounds' ns/op and their range; for counts
//                              and bytes one figure in all three
//   ratio, ratio_low, ratio_high, ratio_against
//                              times only: the median of the per-round
//                              ratios and their range, a peer's time over
//                              IntMap's, or IntMap's over the best peer's
//   rounds, note
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvid::field {

inline constexpr std::string_view kCsvHeader =
    "key_set,workload,map,entries,unit,status,median,low,high,ratio,ratio_low,ratio_high,"
    "ratio_against,rounds,note";

inline constexpr std::string_view kStatusOk = "ok";
inline constexpr std::string_view kStatusUnsupported = "unsupported";
inline constexpr std::string_view kStatusSkipped = "skipped";

struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

// The median of the values (the mean of the middle two for an even count)
// and their range. REQUIRES: values is not empty.
Spread SpreadOf(std::span<const double> values);

struct SweepRow {
  std::string key_set;
  std::string workload;
  std::string map;
  std::int64_t entries = 0;
  std::string unit;
  std::string status{kStatusOk};
  std::optional<Spread> figure;
  std::optional<Spread> ratio;
  std::string ratio_against;
  int rounds = 0;
  std::string note;
};

void WriteCsv(std::FILE* out, std::span<const SweepRow> rows);

// {"run": {name: value, ...}, "rows": [ {column: value, ...}, ... ]}, with
// the CSV's columns as members; absent figures are left out.
void WriteJson(std::FILE* out, const std::vector<std::pair<std::string, std::string>>& run,
               std::span<const SweepRow> rows);

// Rows read back from a CSV that WriteCsv wrote; nullopt on any other text.
std::optional<std::vector<SweepRow>> ReadCsv(std::string_view text);

}  // namespace korvid::field
