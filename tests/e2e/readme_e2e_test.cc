// The lab transcripts of the README and of every document under docs/, run:
// every fenced block that starts with "$ korvid" or "$ scripts/run" is a
// terminal session. Each "$ " line is a
// command, run by /bin/sh with the built lab first on PATH ("scripts/run" is
// run as "korvid": the script builds, then prints exactly what the lab
// prints); the lines up to the next "$ " line are what it prints on standard
// output and standard error together. A command must end with status 0,
// unless the transcript's next command is "echo $?", whose shown output is
// then the status. Measured values are normalised on both sides (Normalise);
// what does not vary (allocations per operation, the iteration counts of
// -test.benchtime=Nx runs) is compared as shown. Commands run in a fresh
// folder with an empty build/ in it, where the recipes put their files.
//
// A transcript that cannot be checked this way (it takes long, or prints
// more than numbers that vary) carries the line
//   <!-- transcript not checked: REASON -->
// right before its opening fence; the test names each one it skips.
//
// The same documents' relative links and images must point at files that
// exist, and a link's "#fragment" at a heading of the document it names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using testsupport::ProcessResult;
using testsupport::RunProcess;

constexpr const char* kSkipMarker = "<!-- transcript not checked: ";

struct Command {
  std::string line;      // without the "$ "
  std::string expected;  // the lines shown after it, each ending with a newline
  int readme_line = 0;
};

struct Transcript {
  int readme_line = 0;  // of the opening fence
  std::string skip_reason;
  std::vector<Command> commands;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

bool IsLabCommand(const std::string& line) {
  return StartsWith(line, "$ korvid") || StartsWith(line, "$ scripts/run");
}

std::vector<Transcript> ReadTranscripts(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  std::vector<Transcript> transcripts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!StartsWith(lines[i], "```")) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !StartsWith(lines[end], "```")) ++end;
    if (end > i + 1 && IsLabCommand(lines[i + 1])) {
      Transcript transcript;
      transcript.readme_line = static_cast<int>(i + 1);
      if (i > 0 && StartsWith(lines[i - 1], kSkipMarker)) {
        std::string reason = lines[i - 1].substr(std::string(kSkipMarker).size());
        reason = reason.substr(0, reason.rfind("-->"));
        while (!reason.empty() && reason.back() == ' ') reason.pop_back();
        transcript.skip_reason = reason.empty() ? "no reason given" : reason;
      }
      for (std::size_t j = i + 1; j < end; ++j) {
        if (StartsWith(lines[j], "$ ")) {
          transcript.commands.push_back({lines[j].substr(2), "", static_cast<int>(j + 1)});
        } else {
          transcript.commands.back().expected += lines[j] + "\n";
        }
      }
      transcripts.push_back(std::move(transcript));
    }
    i = end;
  }
  return transcripts;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What varies from run to run or machine to machine, made equal:
// - every number (digits with an optional fraction, and a minus sign after a
//   space) becomes "N", and the spaces that align it become one space;
// - spaces before a tab go, since a benchmark name is padded by the width of
//   the processor-count suffix;
// - the values of the "goarch:" and "cpu:" header lines become "*".
// Kept as shown: the count before " allocs/op", and, when
// keep_iteration_counts (the run was given an exact count), the first number
// after the name of a benchmark result line.
std::string Normalise(const std::string& text, bool keep_iteration_counts = false) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    for (const char* key : {"goarch: ", "cpu: "}) {
      if (StartsWith(line, key)) line = std::string(key) + "*";
    }
    const bool result_line = StartsWith(line, "Benchmark") && line.find('\t') != std::string::npos;
    bool iteration_count_seen = false;
    std::string masked;
    for (std::size_t i = 0; i < line.size();) {
      const bool minus = line[i] == '-' && i + 1 < line.size() && IsDigit(line[i + 1]) &&
                         (i == 0 || line[i - 1] == ' ');
      if (!IsDigit(line[i]) && !minus) {
        if (line[i] == '\t') {
          while (!masked.empty() && masked.back() == ' ') masked.pop_back();
        }
        masked += line[i++];
        continue;
      }
      const std::size_t start = i;
      if (minus) ++i;
      while (i < line.size() && IsDigit(line[i])) ++i;
      if (i + 1 < line.size() && line[i] == '.' && IsDigit(line[i + 1])) {
        ++i;
        while (i < line.size() && IsDigit(line[i])) ++i;
      }
      // A digit inside the name (the "-2" suffix) comes before the first tab.
      const bool after_name = result_line && line.find('\t') < start;
      const bool iteration_count = after_name && !iteration_count_seen;
      if (after_name) iteration_count_seen = true;
      const bool keep = (result_line && line.compare(i, 10, " allocs/op") == 0) ||
                        (iteration_count && keep_iteration_counts);
      const bool aligned = !masked.empty() && masked.back() == ' ';
      while (!masked.empty() && masked.back() == ' ') masked.pop_back();
      if (aligned) masked += ' ';
      masked += keep ? line.substr(start, i - start) : "N";
    }
    out += masked + "\n";
  }
  return out;
}

// Whether the command asks for an exact iteration count (-test.benchtime=Nx),
// so that its result lines show that count on every run.
bool RunsExactCounts(const std::string& command) {
  static const std::regex exact(R"(-test\.benchtime[= ]'?[0-9]+x)");
  return std::regex_search(command, exact);
}

std::string LabDirectory() {
  const std::string lab = KORVID_LAB_PATH;
  return lab.substr(0, lab.rfind('/'));
}

// The README and every document under docs/, as paths.
std::vector<std::filesystem::path> Documents() {
  const std::filesystem::path root = KORVID_SOURCE_DIR;
  std::vector<std::filesystem::path> documents;
  for (const auto& entry : std::filesystem::directory_iterator(root / "docs")) {
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  }
  std::sort(documents.begin(), documents.end());
  documents.insert(documents.begin(), root / "README.md");
  return documents;
}

std::string Shown(const std::filesystem::path& document) {
  return std::filesystem::relative(document, KORVID_SOURCE_DIR).string();
}

ProcessResult RunInShell(std::string command, const std::string& folder) {
  if (StartsWith(command, "scripts/run")) command = "korvid" + command.substr(11);
  return RunProcess("/bin/sh", {"-c", "PATH='" + LabDirectory() + "':\"$PATH\"; cd '" + folder +
                                          "' || exit 99; exec 2>&1; " + command});
}

// The anchor a heading gets: lower case, spaces as hyphens, and only
// letters, digits, hyphens and underscores kept.
std::string HeadingAnchor(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ' ') {
      anchor += '-';
    } else if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80) {
      anchor += static_cast<char>(std::tolower(u));
    }
  }
  return anchor;
}

// The lines of a Markdown file outside its fenced blocks.
std::vector<std::string> ProseLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> prose;
  bool fenced = false;
  for (std::string line; std::getline(in, line);) {
    if (StartsWith(line, "```")) {
      fenced = !fenced;
      prose.emplace_back();
      continue;
    }
    prose.push_back(fenced ? "" : line);
  }
  return prose;
}

std::set<std::string> Anchors(const std::filesystem::path& path) {
  std::set<std::string> anchors;
  for (const std::string& line : ProseLines(path)) {
    const std::size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ') continue;
    anchors.insert(HeadingAnchor(line.substr(hashes + 1)));
  }
  return anchors;
}

// Every relative link or image target in the document that names no
// existing file, or a heading its file does not have, as "file:line: target".
std::vector<std::string> BrokenLinks(const std::filesystem::path& document) {
  static const std::regex link(R"(\]\(([^)\s]+)\))");
  static const std::regex code_span("`[^`]*`");
  std::vector<std::string> broken;
  const std::vector<std::string> lines = ProseLines(document);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string prose = std::regex_replace(lines[n], code_span, "");
    for (std::sregex_iterator it(prose.begin(), prose.end(), link), end; it != end; ++it) {
      const std::string target = (*it)[1];
      if (target.find("://") != std::string::npos || StartsWith(target, "mailto:")) continue;
      const std::size_t hash = target.find('#');
      const std::string file = target.substr(0, hash);
      const std::filesystem::path named = file.empty() ? document : document.parent_path() / file;
      const bool resolves =
          std::filesystem::exists(named) &&
          (hash == std::string::npos || Anchors(named).count(target.substr(hash + 1)) > 0);
      if (!resolves) {
        broken.push_back(document.filename().string() + ":" + std::to_string(n + 1) + ": " +
                         target);
      }
    }
  }
  return broken;
}

TEST(Normalise, MasksMeasuredValuesAndTheirAlignmentOnly) {
  EXPECT_EQ(Normalise("    korvid_test.cc:53: first key took 14 distinct values\n"),
            "    korvid_test.cc:N: first key took N distinct values\n");
  EXPECT_EQ(Normalise("filled        +  22 MiB\nafter drop    +  -1 MiB\n"),
            "filled        + N MiB\nafter drop    + N MiB\n");
  EXPECT_EQ(Normalise("cpu: AMD EPYC\ngoos: linux\n"), "cpu: *\ngoos: linux\n");
  // Words and their spacing stay as they are.
  EXPECT_NE(Normalise("--- PASS: TestMapRetention\n"), Normalise("--- PASS:  TestMapRetention\n"));
  EXPECT_NE(Normalise("PASS\n"), Normalise("FAIL\n"));
}

TEST(Normalise, KeepsAllocationCountsAndExactIterationCounts) {
  const std::string line =
      "BenchmarkInsertPresize-2     \t     100\t   1162327 ns/op\t 2097248 B/op\t       5 "
      "allocs/op\n";
  EXPECT_EQ(Normalise(line), "BenchmarkInsertPresize-N\t N\t N ns/op\t N B/op\t 5 allocs/op\n");
  EXPECT_EQ(Normalise(line, true),
            "BenchmarkInsertPresize-N\t 100\t N ns/op\t N B/op\t 5 allocs/op\n");
  // A changed allocation count or exact iteration count is a difference.
  EXPECT_NE(Normalise("BenchmarkX-2\t 100\t 1 ns/op\t 0 B/op\t 3 allocs/op\n"),
            Normalise("BenchmarkX-2\t 100\t 1 ns/op\t 0 B/op\t 4 allocs/op\n"));
  EXPECT_NE(Normalise("BenchmarkX\t 100\t 1 ns/op\n", true),
            Normalise("BenchmarkX\t 101\t 1 ns/op\n", true));
  // Only on result lines: a log line that mentions allocations is masked.
  EXPECT_EQ(Normalise("    x.cc:9: 3 allocs/op\n"), "    x.cc:N: N allocs/op\n");

  EXPECT_TRUE(RunsExactCounts("korvid -test.bench=. -test.benchtime=100x -test.benchmem"));
  EXPECT_TRUE(RunsExactCounts("korvid -test.bench=. --test.benchtime 10x"));
  EXPECT_FALSE(RunsExactCounts("korvid -test.bench=. -test.benchtime=1s"));
  EXPECT_FALSE(RunsExactCounts("korvid -test.bench=."));
}

TEST(ReadTranscripts, FindsLabBlocksTheirCommandsAndSkipMarkers) {
  const std::string path = testing::TempDir() + "readme_transcripts.md";
  std::ofstream(path) << "text\n"
                         "```sh\n"
                         "scripts/run -test.v\n"
                         "```\n"
                         "<!-- transcript not checked: takes an hour -->\n"
                         "```\n"
                         "$ korvid -test.bench=Clear\n"
                         "PASS\n"
                         "```\n"
                         "```\n"
                         "$ korvid -test.run=x\n"
                         "testing: warning\n"
                         "PASS\n"
                         "$ echo $?\n"
                         "0\n"
                         "$ scripts/run\n"
                         "```\n";
  const std::vector<Transcript> transcripts = ReadTranscripts(path);
  ASSERT_EQ(transcripts.size(), 2u);
  EXPECT_EQ(transcripts[0].readme_line, 6);
  EXPECT_EQ(transcripts[0].skip_reason, "takes an hour");
  ASSERT_EQ(transcripts[1].commands.size(), 3u);
  EXPECT_EQ(transcripts[1].skip_reason, "");
  EXPECT_EQ(transcripts[1].commands[0].line, "korvid -test.run=x");
  EXPECT_EQ(transcripts[1].commands[0].expected, "testing: warning\nPASS\n");
  EXPECT_EQ(transcripts[1].commands[0].readme_line, 11);
  EXPECT_EQ(transcripts[1].commands[1].expected, "0\n");
  EXPECT_EQ(transcripts[1].commands[2].line, "scripts/run");
  EXPECT_EQ(transcripts[1].commands[2].expected, "");
}

TEST(BrokenLinks, NamesMissingFilesAndHeadingsOnly) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "links";
  std::filesystem::create_directories(folder / "docs" / "img");
  std::ofstream(folder / "docs" / "img" / "plot.svg") << "<svg/>";
  std::ofstream(folder / "docs" / "other.md")
      << "# Other\n\n## Comparing two runs: scripts/compare\n";
  std::ofstream(folder / "docs" / "page.md")
      << "# Page\n"
         "[fine](other.md) [fine too](other.md#comparing-two-runs-scriptscompare)\n"
         "![image](img/plot.svg) [web](https://example.com/x) [here](#page)\n"
         "[gone](missing.md) ![gone](img/none.png)\n"
         "[no such heading](other.md#nowhere) [nor here](#nowhere)\n"
         "`[not a link](missing.md)`\n"
         "```\n[in a fence](missing.md)\n```\n";
  EXPECT_EQ(BrokenLinks(folder / "docs" / "page.md"),
            (std::vector<std::string>{"page.md:4: missing.md", "page.md:4: img/none.png",
                                      "page.md:5: other.md#nowhere", "page.md:5: #nowhere"}));
}

TEST(Documents, EveryRelativeLinkResolves) {
  for (const std::filesystem::path& document : Documents()) {
    EXPECT_EQ(BrokenLinks(document), std::vector<std::string>{}) << Shown(document);
  }
}

TEST(Documents, LabTranscriptsShowWhatTheLabPrints) {
  char folder_template[] = "/tmp/korvid_transcripts_XXXXXX";
  ASSERT_NE(mkdtemp(folder_template), nullptr);
  const std::string folder = folder_template;
  std::filesystem::create_directory(folder + "/build");
  int checked = 0;
  for (const std::filesystem::path& document : Documents()) {
    for (const Transcript& transcript : ReadTranscripts(document.string())) {
      if (!transcript.skip_reason.empty()) {
        std::cout << Shown(document) << ":" << transcript.readme_line
                  << ": transcript not checked: " << transcript.skip_reason << "\n";
        continue;
      }
      for (std::size_t i = 0; i < transcript.commands.size(); ++i) {
        const Command& command = transcript.commands[i];
        SCOPED_TRACE(Shown(document) + ":" + std::to_string(command.readme_line) + ": $ " +
                     command.line);
        if (command.line == "echo $?") continue;
        const ProcessResult r = RunInShell(command.line, folder);
        const bool exact = RunsExactCounts(command.line);
        EXPECT_EQ(Normalise(r.out, exact), Normalise(command.expected, exact)) << "printed:\n"
                                                                               << r.out;
        const bool status_shown =
            i + 1 < transcript.commands.size() && transcript.commands[i + 1].line == "echo $?";
        EXPECT_EQ(std::to_string(r.status) + "\n",
                  status_shown ? transcript.commands[i + 1].expected : "0\n");
        ++checked;
      }
    }
  }
  std::filesystem::remove_all(folder);
  // The documents show the lab's output in several places; finding none means
  // the transcripts' form changed under this test.
  EXPECT_GT(checked, 0);
}

// The lines shown after "$ COMMAND" in the fenced block that starts with
// it, or std::nullopt when the document has no such block.
std::optional<std::string> ShownAfter(const std::filesystem::path& document,
                                      const std::string& command) {
  std::ifstream in(document);
  std::optional<std::string> shown;
  bool fenced = false;
  bool first_in_fence = false;
  for (std::string line; std::getline(in, line);) {
    if (StartsWith(line, "```")) {
      if (shown) return shown;
      fenced = !fenced;
      first_in_fence = fenced;
      continue;
    }
    if (shown) {
      *shown += line + "\n";
    } else if (first_in_fence && line == "$ " + command) {
      shown.emplace();
    }
    first_in_fence = false;
  }
  return std::nullopt;
}

// The counted comparison's table is the committed count baseline's: counts
// do not vary, so the table is compared byte for byte with what
// scripts/count-maps makes of the baseline.
TEST(Documents, CountTableIsTheBaselines) {
  const std::string command = "scripts/count-maps bench/count-baseline.txt";
  const std::optional<std::string> shown =
      ShownAfter(std::filesystem::path(KORVID_SOURCE_DIR) / "docs" / "comparing.md", command);
  ASSERT_TRUE(shown) << "docs/comparing.md shows no \"$ " << command << "\"";
  const ProcessResult r =
      RunProcess("/bin/sh", {"-c", "cd '" + std::string(KORVID_SOURCE_DIR) + "' && " + command});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(*shown, r.out);
}

}  // namespace
