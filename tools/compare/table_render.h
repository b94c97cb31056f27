// A report rendered as aligned plain text or as Markdown.
#pragma once

#include <string>

#include "tools/compare/report_table.h"

namespace korvid::compare {

// A table without rows (every benchmark of the metric was in one file only)
// shows no header: its title and notes.
//
// Each table: its title, the header, the rows with the first column to the
// left and the others to the right, two spaces between columns, then its
// notes; a blank line between tables; the report's notes at the end.
std::string RenderText(const Report& report);

// Each table: its title in bold, a pipe table (numbers right-aligned), its
// notes as a list; the report's notes at the end.
std::string RenderMarkdown(const Report& report);

}  // namespace korvid::compare
