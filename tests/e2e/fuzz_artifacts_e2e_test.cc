// scripts/check-fuzz-artifacts from outside: a fuzzer's finding left
// anywhere but the corpus and regressions folders (or the build) is named,
// and the check fails; files that only look alike are left alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::RunProcess;

// The script is run from the source tree the build was configured with, so the test sees the
// current script, not a copy.
const std::string kCheck = std::string(KORVID_SOURCE_DIR) + "/scripts/check-fuzz-artifacts";
// Forty hex digits, the length of a SHA-1, which libFuzzer appends to the kind prefix when it
// names an artifact.
const std::string kSha1 = "40199054866f6985fdc0c34005ab38fa81f89e1c";

void Touch(const fs::path& path) {
  // An ofstream doesn't create missing directories, so without this the nested files would
  // silently not exist.
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // script looks for it.
  std::ofstream(path) << "input";
}

TEST(FuzzArtifactCheck, NamesArtifactsOutsideTheirFolders) {
  // mkdtemp overwrites the six X's in place, hence a mutable string.
  std::string pattern = (fs::temp_directory_path() / "fuzz-artifacts-XXXXXX").string();
  const fs::path top = mkdtemp(pattern.data());
  Touch(top / "tests/fuzz/regressions/framed_output" / ("crash-" + kSha1));
  Touch(top / "tests/fuzz/corpus/quote" / ("oom-" + kSha1));
  Touch(top / "build/fuzz/artifacts/quote" / ("leak-" + kSha1));
  Touch(top / "docs/crash-reports.md");
  // Dropping the first digit leaves the prefix right and only the length wrong, so a match on the
  // prefix alone would fail the clean run.
  Touch(top / ("tests/timeout-" + kSha1.substr(1)));  // 39 digits

  const ProcessResult clean = RunProcess(kCheck, {top.string()});
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.err, "");

  // Creation order differs from the expected report, which is sorted by path: "tests/" comes
  // before "timeout-" because 'e' sorts before 'i'.
  for (const char* kind : {"crash-", "leak-", "timeout-", "oom-", "slow-unit-"}) {
    Touch(top / (kind + kSha1));
  }
  // Directly under tests/fuzz, beside the two permitted folders rather than in them, so it must be
  // reported.
  Touch(top / "tests/fuzz" / ("crash-" + kSha1));
  const ProcessResult stray = RunProcess(kCheck, {top.string()});
  EXPECT_EQ(stray.status, 1);
  EXPECT_EQ(stray.out,
            "check-fuzz-artifacts: fuzzer artifacts outside tests/fuzz/corpus and "
            "tests/fuzz/regressions:\n"
            "  crash-" +
                kSha1 + "\n  leak-" + kSha1 + "\n  oom-" + kSha1 + "\n  slow-unit-" + kSha1 +
                "\n  tests/fuzz/crash-" + kSha1 + "\n  timeout-" + kSha1 +
                "\na finding whose fault is fixed goes into tests/fuzz/regressions/<target>/; "
                "remove the rest\n");
  EXPECT_EQ(stray.err, "");
  fs::remove_all(top);
}

// The repository itself: what scripts/test checks before it builds.
TEST(FuzzArtifactCheck, RepositoryHasNone) {
  const ProcessResult r = RunProcess(kCheck, {});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

}  // namespace
