// korvid-compare: reads files of the lab's benchmark output and prints what
// changed between them. Every input is read and checked before anything is
// printed, so a bad file leaves no partial table behind.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/compare/bench_file.h"
#include "tools/compare/compare_options.h"
#include "tools/compare/comparison.h"
#include "tools/compare/csv_report.h"
#include "tools/compare/report_table.h"
#include "tools/compare/svg_plot.h"
#include "tools/compare/table_render.h"

namespace {

constexpr int kStatusOk = 0;
constexpr int kStatusBadInput = 2;

int Fail(const std::string& message, bool with_usage) {
  std::fprintf(stderr, "korvid-compare: %s\n", message.c_str());
  if (with_usage) std::fputs(korvid::compare::kUsageLine, stderr);
  return kStatusBadInput;
}

// Writes the whole text to a new file at path; on failure, the system's
// reason (a full disk shows only when the buffered rest is flushed).
std::optional<std::string> WriteWhole(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  std::optional<std::string> failure;
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
    failure = std::strerror(errno);
  }
  if (std::fclose(file) != 0 && !failure) failure = std::strerror(errno);
  return failure;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto options = korvid::compare::ParseCompareOptions(args);
  if (!options.ok()) return Fail(options.error(), true);
  if (options.value().help) {
    std::fputs(korvid::compare::kUsage, stdout);
    return kStatusOk;
  }

  std::vector<korvid::compare::BenchFile> files;
  for (const std::string& path : options.value().files) {
    auto file = korvid::compare::ReadBenchFile(path);
    if (!file.ok()) return Fail(file.error(), false);
    files.push_back(std::move(file).value());
  }
  const korvid::compare::Comparison comparison = korvid::compare::Compare(files);

  std::string output;
  switch (options.value().format) {
    case korvid::compare::OutputFormat::kText:
      output = korvid::compare::RenderText(korvid::compare::BuildReport(comparison));
      break;
    case korvid::compare::OutputFormat::kMarkdown:
      output = korvid::compare::RenderMarkdown(korvid::compare::BuildReport(comparison));
      break;
    case korvid::compare::OutputFormat::kCsv:
      output = korvid::compare::RenderCsv(comparison);
      break;
  }
  const std::string& svg_path = options.value().svg_path;
  if (!svg_path.empty()) {
    if (const auto failure = WriteWhole(svg_path, korvid::compare::RenderSvg(comparison))) {
      return Fail(svg_path + ": cannot write the plot: " + *failure, false);
    }
  }
  if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() ||
      std::fflush(stdout) != 0) {
    return Fail(std::string("standard output: ") + std::strerror(errno), false);
  }
  return kStatusOk;
}
