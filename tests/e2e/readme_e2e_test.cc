// The README's lab transcripts, run: every fenced block that starts with
// "$ korvid" or "$ scripts/run" is a terminal session. Each "$ " line is a
// command, run by /bin/sh with the built lab first on PATH ("scripts/run" is
// run as "korvid": the script builds, then prints exactly what the lab
// prints); the lines up to the next "$ " line are what it prints on standard
// output and standard error together. A command must end with status 0,
// unless the transcript's next command is "echo $?", whose shown output is
// then the status. Measured values are normalised on both sides (Normalise).
//
// A transcript that cannot be checked this way (it takes long, or prints
// more than numbers that vary) carries the line
//   <!-- transcript not checked: REASON -->
// right before its opening fence; the test names each one it skips.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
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
std::string Normalise(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    for (const char* key : {"goarch: ", "cpu: "}) {
      if (StartsWith(line, key)) line = std::string(key) + "*";
    }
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
      if (minus) ++i;
      while (i < line.size() && IsDigit(line[i])) ++i;
      if (i + 1 < line.size() && line[i] == '.' && IsDigit(line[i + 1])) {
        ++i;
        while (i < line.size() && IsDigit(line[i])) ++i;
      }
      const bool aligned = !masked.empty() && masked.back() == ' ';
      while (!masked.empty() && masked.back() == ' ') masked.pop_back();
      masked += aligned ? " N" : "N";
    }
    out += masked + "\n";
  }
  return out;
}

std::string LabDirectory() {
  const std::string lab = KORVID_LAB_PATH;
  return lab.substr(0, lab.rfind('/'));
}

ProcessResult RunInShell(std::string command) {
  if (StartsWith(command, "scripts/run")) command = "korvid" + command.substr(11);
  return RunProcess("/bin/sh",
                    {"-c", "PATH='" + LabDirectory() + "':\"$PATH\"; exec 2>&1; " + command});
}

TEST(Normalise, MasksMeasuredValuesAndTheirAlignmentOnly) {
  EXPECT_EQ(Normalise("    korvid_test.cc:53: first key took 14 distinct values\n"),
            "    korvid_test.cc:N: first key took N distinct values\n");
  EXPECT_EQ(Normalise("filled        +  22 MiB\nafter drop    +  -1 MiB\n"),
            "filled        + N MiB\nafter drop    + N MiB\n");
  EXPECT_EQ(Normalise("BenchmarkClear-2     \t     100\t       267.1 ns/op\n"),
            "BenchmarkClear-N\t N\t N ns/op\n");
  EXPECT_EQ(Normalise("cpu: AMD EPYC\ngoos: linux\n"), "cpu: *\ngoos: linux\n");
  // Words and their spacing stay as they are.
  EXPECT_NE(Normalise("--- PASS: TestMapRetention\n"), Normalise("--- PASS:  TestMapRetention\n"));
  EXPECT_NE(Normalise("PASS\n"), Normalise("FAIL\n"));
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

TEST(Readme, LabTranscriptsShowWhatTheLabPrints) {
  const std::vector<Transcript> transcripts = ReadTranscripts(KORVID_README_PATH);
  int checked = 0;
  for (const Transcript& transcript : transcripts) {
    if (!transcript.skip_reason.empty()) {
      std::cout << "README.md:" << transcript.readme_line
                << ": transcript not checked: " << transcript.skip_reason << "\n";
      continue;
    }
    for (std::size_t i = 0; i < transcript.commands.size(); ++i) {
      const Command& command = transcript.commands[i];
      SCOPED_TRACE("README.md:" + std::to_string(command.readme_line) + ": $ " + command.line);
      if (command.line == "echo $?") continue;
      const ProcessResult r = RunInShell(command.line);
      EXPECT_EQ(Normalise(r.out), Normalise(command.expected)) << "printed:\n" << r.out;
      const bool status_shown =
          i + 1 < transcript.commands.size() && transcript.commands[i + 1].line == "echo $?";
      EXPECT_EQ(std::to_string(r.status) + "\n",
                status_shown ? transcript.commands[i + 1].expected : "0\n");
      ++checked;
    }
  }
  // The README shows the lab's output in several places; finding none means
  // the transcripts' form changed under this test.
  EXPECT_GT(checked, 0);
}

}  // namespace
