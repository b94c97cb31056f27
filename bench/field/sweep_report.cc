/*
 * Turns lines of callgrind totals into rows of per-operation figures, and rows into rendered line
 * plots. CountRows returns no rows at all if one line is malformed, and adds "unsupported" rows
 * for the erasing workloads of maps that have no erase. MakePlots makes one plot per key set,
 * workload and unit. Both rely on the table of sweep maps: CountRows finds a map by its short name
 * and stores its full name in the row, which is the name MakePlots looks for.
 */
#include "bench/field/sweep_report.h"

#include <fmt/format.h>

#include <charconv>
#include <map>
#include <set>
#include <tuple>

#include "bench/field/cell_run.h"
#include "bench/field/sweep_maps.h"
#include "tools/compare/line_plot.h"

namespace korvid::field {
namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    // Empty text gives one empty part, so the result is never empty.
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<double> Number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

const SweepMap* MapWithShortName(std::string_view name) {
  for (const SweepMap& map : SweepMaps()) {
    if (map.short_name == name) return &map;
  }
  return nullptr;
}

std::string UnitSlug(std::string_view unit) {
  std::string slug(unit);
  for (char& c : slug) {
    // The slug becomes part of a file name, where a slash would start a directory: ns/op becomes
    // ns-op.
    if (c == '/') c = '-';
  }
  return slug;
}

}  // namespace

std::optional<std::vector<SweepRow>> CountRows(std::string_view text, std::string& error) {
  std::vector<SweepRow> rows;
  // Cells counted for maps without erase, to mark their erasing workloads.
  std::set<std::tuple<std::string, std::string, std::int64_t>> cells_without_erase;
  int line_number = 0;
  for (const std::string_view line : Split(text, '\n')) {
    // Blank lines are counted before they are passed over, so the number in an error matches the
    // text.
    ++line_number;
    if (line.empty()) continue;
    const std::vector<std::string_view> fields = Split(line, '\t');
    const std::vector<std::string_view> name =
        fields.empty() ? std::vector<std::string_view>() : Split(fields[0], '/');
    const SweepMap* map = name.size() == 4 ? MapWithShortName(name[1]) : nullptr;
    // A count that is missing or does not parse stays at -1, which the check below refuses.
    double entries = -1;
    if (name.size() == 4) entries = Number(name[2]).value_or(-1);
    std::vector<double> numbers;
    for (std::size_t i = 1; i < fields.size(); ++i) {
      // A field that is not a number is left out here, so the check below finds fewer than five.
      if (const std::optional<double> value = Number(fields[i])) numbers.push_back(*value);
    }
    // The first number is the operation count and the divisor further down, so it must be above
    // zero. The size test comes before it in the chain, so numbers[0] exists when it is read.
    if (fields.size() != 6 || map == nullptr || entries < 1 || numbers.size() != 5 ||
        numbers[0] <= 0) {
      error = fmt::format(
          "count line {} is not <key_set>/<map>/<entries>/<workload> and five "
          "numbers: {}",
          line_number, line);
      return std::nullopt;
    }
    for (std::size_t u = 0; u < std::size(kCountUnits); ++u) {
      SweepRow row;
      row.key_set = name[0];
      row.map = map->name;
      row.entries = static_cast<std::int64_t>(entries);
      row.workload = name[3];
      row.unit = kCountUnits[u];
      // The totals after the operation count must stand in the order of kCountUnits. With 8192
      // operations and a first total of 163840, the first unit's figure is 20.
      const double per_op = numbers[u + 1] / numbers[0];
      row.figure = Spread{per_op, per_op, per_op};
      row.rounds = 1;
      rows.push_back(std::move(row));
    }
    if (!map->has_erase)
      cells_without_erase.emplace(name[0], name[1], static_cast<std::int64_t>(entries));
  }
  // A cell has a line for each workload counted, but the set holds it once, so its unsupported
  // rows are not repeated.
  for (const auto& [key_set, short_name, entries] : cells_without_erase) {
    for (const std::string_view workload : kWorkloads) {
      if (!NeedsErase(workload)) continue;
      for (const std::string_view unit : kCountUnits) {
        SweepRow row;
        row.key_set = key_set;
        // The lookup cannot fail, because the short name was found in the table when its line was
        // read.
        row.map = MapWithShortName(short_name)->name;
        row.entries = entries;
        row.workload = workload;
        row.unit = unit;
        row.status = kStatusUnsupported;
        row.note = "no erase";
        rows.push_back(std::move(row));
      }
    }
  }
  return rows;
}

std::vector<Plot> MakePlots(std::span<const SweepRow> rows, std::string_view run_name) {
  // (key set, workload, unit) -> map -> points, in the order first seen.
  std::vector<std::tuple<std::string, std::string, std::string>> order;
  std::map<std::tuple<std::string, std::string, std::string>,
           std::map<std::string, std::vector<compare::LinePoint>>>
      points;
  std::map<std::tuple<std::string, std::string, std::string>, std::map<std::string, std::string>>
      notes;
  for (const SweepRow& row : rows) {
    if (row.unit != "ns/op" && row.unit != "instructions/op" && row.unit != "bytes/entry") continue;
    const auto key = std::make_tuple(row.key_set, row.workload, row.unit);
    // The map of points sorts its keys, so the order of first appearance is kept apart. This test
    // has to come before the next line, which creates the entry.
    if (!points.contains(key)) order.push_back(key);
    // The series is created even when the row has no figure, so a map with nothing but notes still
    // reaches the plot.
    auto& series = points[key][row.map];
    if (row.figure) {
      compare::LinePoint point{static_cast<double>(row.entries), row.figure->median, {}, {}};
      // Counts have the same low and high, so their points get no range bar.
      if (row.figure->high > row.figure->low) {
        point.low = row.figure->low;
        point.high = row.figure->high;
      }
      // Points keep the order of the rows; nothing here sorts them by size.
      series.push_back(point);
    } else if (row.status == kStatusUnsupported) {
      // This replaces a note about skipped sizes, whereas a skipped row leaves an existing note
      // alone.
      notes[key][row.map] = "(no erase)";
    } else if (!notes[key].contains(row.map)) {
      notes[key][row.map] = "(some sizes skipped)";
    }
  }
  std::vector<Plot> plots;
  for (const auto& key : order) {
    const auto& [key_set, workload, unit] = key;
    compare::LinePlot plot;
    plot.title = fmt::format("{}: {} keys, {}", workload, key_set, unit);
    plot.subtitle = fmt::format("run {}; {}", run_name,
                                unit == "ns/op"         ? "median of rounds, bar: range of rounds"
                                : unit == "bytes/entry" ? "one build per size"
                                                        : "callgrind, per op");
    plot.x_label = "entries, log scale";
    plot.y_label = unit;
    // Going through the table, not the points found, keeps the maps in the same relative order in
    // each plot. A row whose map name is not in the table is not drawn.
    for (const SweepMap& map : SweepMaps()) {
      compare::LineSeries series;
      series.name = map.name;
      const auto found = points.at(key).find(std::string(map.name));
      if (found == points.at(key).end()) continue;
      series.points = found->second;
      if (notes[key].contains(series.name)) series.legend_note = notes[key][series.name];
      plot.series.push_back(std::move(series));
    }
    plots.push_back(Plot{fmt::format("{}.{}.{}.svg", key_set, workload, UnitSlug(unit)),
                         compare::RenderLinePlot(plot)});
  }
  return plots;
}

}  // namespace korvid::field
