/*
 * Turns a finished report into one string, as aligned text or as Markdown. The text form goes over
 * each table twice, because a column's width is known only once the header and the rows have been
 * measured. The Markdown form needs one pass and leaves the aligning to the viewer. No state is
 * kept between calls.
 */
#include "tools/compare/table_render.h"

#include <algorithm>

#include "tools/compare/value_format.h"

namespace korvid::compare {
namespace {

std::string Pad(const std::string& text, std::size_t width, bool left) {
  // Width counts code points, not bytes: "1.5 µs" is 7 bytes but 6 columns, so width 8 adds 2
  // spaces. The min keeps the unsigned subtraction from wrapping when the text is wider than the
  // column.
  const std::string fill(width - std::min(width, DisplayWidth(text)), ' ');
  return left ? text + fill : fill + text;
}

std::string TextLine(const std::vector<std::string>& cells,
                     const std::vector<std::size_t>& widths) {
  // Empty cells at the end of a row become pure padding, which is stripped below.
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) line += "  ";
    line += Pad(cells[c], widths[c], c == 0);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + '\n';
}

// Pipes inside a cell would split it.
std::string MarkdownCell(const std::string& text) {
  std::string cell;
  for (char c : text) {
    if (c == '|') cell += '\\';
    cell += c;
  }
  return cell;
}

std::string MarkdownLine(const std::vector<std::string>& cells) {
  std::string line = "|";
  for (const std::string& cell : cells) line += ' ' + MarkdownCell(cell) + " |";
  return line + '\n';
}

}  // namespace

std::string RenderText(const Report& report) {
  std::string text;
  for (const ReportTable& table : report.tables) {
    if (!text.empty()) text += '\n';
    // Sized by the header, so no row may have more cells than the header; shorter rows are fine.
    std::vector<std::size_t> widths(table.header.size(), 0);
    for (std::size_t c = 0; c < table.header.size(); ++c) widths[c] = DisplayWidth(table.header[c]);
    for (const auto& row : table.rows) {
      for (std::size_t c = 0; c < row.size(); ++c)
        widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
    text += table.title + '\n';
    if (!table.header.empty()) text += TextLine(table.header, widths);
    for (const auto& row : table.rows) text += TextLine(row, widths);
    for (const std::string& note : table.notes) text += "  " + note + '\n';
  }
  if (!report.notes.empty()) text += '\n';
  for (const std::string& note : report.notes) text += note + '\n';
  return text;
}

std::string RenderMarkdown(const Report& report) {
  std::string text;
  for (const ReportTable& table : report.tables) {
    if (!text.empty()) text += '\n';
    text += "**" + table.title + "**\n\n";
    if (!table.header.empty()) {
      text += MarkdownLine(table.header);
      std::string rule = "|";
      // The colon right-aligns a column; the first keeps the default alignment.
      for (std::size_t c = 0; c < table.header.size(); ++c) rule += c == 0 ? "---|" : "---:|";
      text += rule + '\n';
    }
    for (const auto& row : table.rows) text += MarkdownLine(row);
    if (!table.notes.empty()) text += '\n';
    for (const std::string& note : table.notes) text += "- " + MarkdownCell(note) + '\n';
  }
  if (!report.notes.empty()) text += '\n';
  for (const std::string& note : report.notes) text += note + '\n';
  return text;
}

}  // namespace korvid::compare
