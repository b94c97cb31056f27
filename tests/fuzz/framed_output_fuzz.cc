// Fuzz target: the framed report as a machine reader sees it. The input is
// a list of test names and a sequence of report events (a test starts, logs
// an entry of any bytes, ends with its status line; the parent's name line;
// a benchmark's name line, result, log or failure block and name reset),
// written through the printer and the block formatters of framed mode.
// Reading the stream back, every line that begins with the marker byte must
// be a framing line, and every other line must be attributed, by the
// framing lines before it, to the test or benchmark that wrote it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/bench/bench_report.h"
#include "runner/text/frame.h"
#include "runner/text/log_entry.h"
#include "runner/text/text_sink.h"
#include "runner/text/verbose_printer.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_text.h"

namespace {

using korvid_fuzz::Visible;

using Attributed = std::vector<std::pair<std::string, std::string>>;  // (owner, line)

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The lines of text, each without its line feed; text must end with one.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    lines.push_back(text.substr(0, newline));
    text.remove_prefix(newline + 1);
  }
  return lines;
}

// Appends the lines of text, all owned by owner, to expected.
void Expect(Attributed& expected, const std::string& owner, std::string_view text) {
  for (std::string_view line : Lines(text)) expected.emplace_back(owner, std::string(line));
}

// The owner a framing line names, as a reader finds it.
std::string OwnerOf(std::string_view frame, const std::string& where) {
  for (std::string_view word : {"=== RUN   ", "=== NAME  ", "--- BENCH: "}) {
    if (StartsWith(frame, word)) return std::string(frame.substr(word.size()));
  }
  if (StartsWith(frame, "--- FAIL: ") || StartsWith(frame, "--- PASS: ")) {
    std::string_view rest = frame.substr(10);
    // A test's status line ends with its duration; a benchmark's has none.
    if (rest.size() >= 8 && rest.substr(rest.size() - 8) == " (0.00s)") {
      rest.remove_suffix(8);
    }
    return std::string(rest);
  }
  FUZZ_CHECK(false, where + " unknown framing line " + Visible(frame));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  std::vector<std::string> parts = korvid_fuzz::SplitAtNul(korvid_fuzz::AsText(data, size));
  if (parts.empty()) return 0;
  // Names: the first part split at line feeds (a name holds no line feed).
  std::vector<std::string> names;
  const std::string name_lines = parts[0] + "\n";
  for (std::string_view line : Lines(name_lines)) {
    // A name that ends like a duration would make a status line ambiguous,
    // and a benchmark's bare name line would pass for framing if the name
    // began with the marker byte; registered names (Test..., Benchmark...)
    // do neither.
    if (!line.empty() && line.back() != ')' && line.front() != runner::kMarkerByte &&
        names.size() < 4) {
      names.emplace_back(line);
    }
  }
  if (names.empty()) names.emplace_back("TestX");

  runner::StringSink out;
  runner::VerbosePrinter printer(out, /*framed=*/true);
  Attributed expected;
  std::string where = "names";
  for (const std::string& name : names) where += " [" + Visible(name) + "]";
  // The test whose start line came last and that has not ended; only it
  // logs, as only one test runs at a time.
  std::string running;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    const auto op = static_cast<unsigned char>(parts[i][0]);
    const std::string& name = names[(op >> 4) % names.size()];
    const std::string_view payload = std::string_view(parts[i]).substr(1);
    where += " op" + std::to_string(op & 7) + " " + Visible(payload.substr(0, 64));
    switch (op & 7) {
      case 0:  // a test starts
        printer.PrintStatus(name, "=== RUN   " + name + "\n");
        running = name;
        break;
      case 1: {  // the running test logs an entry
        if (running.empty()) break;
        const std::string lines = runner::DecorateLogEntry(payload, "file.cc:12: ");
        printer.PrintOutput(running, lines);
        Expect(expected, running, lines);
        break;
      }
      case 2:  // the running test ends
        if (running.empty()) break;
        printer.PrintStatus(
            running, std::string((op & 8) ? "--- FAIL: " : "--- PASS: ") + running + " (0.00s)\n");
        running.clear();
        break;
      case 3:  // the parent's name line after a test has ended
        if (!running.empty()) break;
        printer.PrintStatus(name, "=== NAME  " + name + "\n");
        break;
      case 4: {  // a benchmark: start, bare name line, result line, name reset
        if (!running.empty()) break;
        printer.PrintStatus(name, "=== RUN   " + name + "\n");
        out.Write(name + "\n");
        Expect(expected, name, name + "\n");
        const std::string result = name + "\t       1\t" + runner::FormatTimePerOp(1.5) + "\n";
        out.Write(result);
        Expect(expected, name, result);
        printer.PrintStatus("", "=== NAME  \n");
        break;
      }
      case 5:    // a benchmark's log block
      case 6: {  // a benchmark's failure block
        if (!running.empty()) break;
        const std::string log = runner::DecorateLogEntry(payload, "bench.cc:7: ");
        const std::string block = (op & 7) == 5 ? runner::FormatLogBlock(true, name, log)
                                                : runner::FormatFailureBlock(true, name, log);
        out.Write(block);
        Expect(expected, name, std::string_view(block).substr(block.find('\n') + 1));
        break;
      }
      default:
        break;
    }
  }

  // Read the stream back as a machine reader does.
  const std::string& stream = out.text();
  FUZZ_CHECK(stream.empty() || stream.back() == '\n', where);
  Attributed read;
  std::string owner;
  for (std::string_view line : Lines(stream)) {
    if (!line.empty() && line[0] == runner::kMarkerByte) {
      owner = OwnerOf(line.substr(1), where);
      continue;
    }
    read.emplace_back(owner, std::string(line));
  }
  FUZZ_CHECK(read.size() == expected.size(), where + " stream " + Visible(stream));
  for (std::size_t i = 0; i < read.size(); ++i) {
    FUZZ_CHECK(read[i] == expected[i],
               where + " line " + std::to_string(i) + " read as [" + Visible(read[i].first) +
                   "] expected [" + Visible(expected[i].first) + "]: " + Visible(read[i].second));
  }
  return 0;
}
