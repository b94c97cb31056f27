#include "runner/profiling/profile_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runner/profiling/output_file.h"

namespace runner {
namespace {

TEST(ProfilePath, RelativeNamesGoIntoTheOutputDirectory) {
  EXPECT_EQ(ProfilePath("", "cpu.out"), "cpu.out");
  EXPECT_EQ(ProfilePath("out", "cpu.out"), "out/cpu.out");
  EXPECT_EQ(ProfilePath("out/", "sub/cpu.out"), "out/sub/cpu.out");
  EXPECT_EQ(ProfilePath("out", "/tmp/cpu.out"), "/tmp/cpu.out");
}

// The alarm and the end of the run may both ask: only the first writes,
// and a later call gives the first call's outcome without a second message.
TEST(ProfileSession, FinishWritesOnce) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("profile_session_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string trace_path = (dir / "trace.json").string();

  RunOptions written;
  written.trace = trace_path;
  ProfileSession session(written, "test");
  StringSink err;
  EXPECT_TRUE(session.Finish(err));
  EXPECT_TRUE(std::filesystem::exists(trace_path));
  std::filesystem::remove(trace_path);
  EXPECT_TRUE(session.Finish(err));
  EXPECT_FALSE(std::filesystem::exists(trace_path));
  EXPECT_EQ(err.text(), "");

  RunOptions unwritable;
  unwritable.outputdir = "/dev/full";
  unwritable.trace = "t.json";
  ProfileSession failing(unwritable, "test");
  EXPECT_FALSE(failing.Finish(err));
  EXPECT_FALSE(failing.Finish(err));
  EXPECT_EQ(err.text(), "testing: cannot write trace to /dev/full/t.json: Not a directory\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace runner
