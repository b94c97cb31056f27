/*
 * Checks that two profile options which would write to the same file are found before anything is
 * written. The test builds a temporary directory with plain files, symbolic links and a hard link,
 * then runs a table of option values through FindOutputClash. Each row expects a whole message or
 * no clash, and the directory is removed at the end.
 */
#include "runner/profiling/output_clash.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace runner {
namespace {

namespace fs = std::filesystem;

// Two options on one file are refused whatever the spelling; distinct files
// and a device named twice are not.
TEST(FindOutputClash, TwoOptionsOnOneFileAreFoundWhateverTheSpelling) {
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends in
  // them.
  std::string pattern = (fs::temp_directory_path() / "output_clash_test_XXXXXX").string();
  const std::string d = mkdtemp(pattern.data());
  fs::create_directory(d + "/dir");
  fs::create_directory_symlink(d + "/dir", d + "/dirlink");
  std::ofstream(d + "/file") << "old profile";
  fs::create_symlink(d + "/file", d + "/symlink");
  fs::create_hard_link(d + "/file", d + "/hardlink");
  // Links to files that do not exist yet: writing through one creates its
  // target.
  fs::create_symlink("notyet", d + "/dangling");
  fs::create_symlink(d + "/dangling", d + "/dangling2");
  // This link points to itself and never leads to a file. The lookup has to end without a clash
  // instead of following it for ever.
  fs::create_symlink("loop", d + "/loop");
  const std::string cwd = fs::current_path().string();

  struct Case {
    std::string cpu, mem, trace, outputdir;
    std::string message;  // empty: no clash
  };
  // The message gives names after -test.outputdir is applied but with links and dots unresolved.
  // With outputdir d, "t.json" becomes d/t.json and clashes with that absolute name; with
  // outputdir "dir" it becomes dir/t.json and does not. Without an outputdir, "x.out" is compared
  // as a file in the working directory. The two dangling links both end at d/notyet, so they clash
  // with it although it does not exist.
  const std::vector<Case> cases = {
      {d + "/a", d + "/b", d + "/c", "", ""},
      {d + "/x", "", d + "/x", "",
       "testing: -test.cpuprofile (" + d + "/x) and -test.trace (" + d +
           "/x) name the same file\n"},
      {"", d + "//./x", d + "/dir/../x", "",
       "testing: -test.memprofile (" + d + "//./x) and -test.trace (" + d +
           "/dir/../x) name the same file\n"},
      {d + "/file", d + "/symlink", "", "",
       "testing: -test.cpuprofile (" + d + "/file) and -test.memprofile (" + d +
           "/symlink) name the same file\n"},
      {"", d + "/hardlink", d + "/file", "",
       "testing: -test.memprofile (" + d + "/hardlink) and -test.trace (" + d +
           "/file) name the same file\n"},
      {d + "/dir/t", "", d + "/dirlink/t", "",
       "testing: -test.cpuprofile (" + d + "/dir/t) and -test.trace (" + d +
           "/dirlink/t) name the same file\n"},
      // -test.outputdir applies to relative names only.
      {"", d + "/t.json", "t.json", d,
       "testing: -test.memprofile (" + d + "/t.json) and -test.trace (" + d +
           "/t.json) name the same file\n"},
      {"t.json", "", d + "/t.json", "dir", ""},
      {"x.out", "", cwd + "/x.out", "",
       "testing: -test.cpuprofile (x.out) and -test.trace (" + cwd +
           "/x.out) name the same file\n"},
      {d + "/dangling", "", d + "/notyet", "",
       "testing: -test.cpuprofile (" + d + "/dangling) and -test.trace (" + d +
           "/notyet) name the same file\n"},
      {"", d + "/dangling2", d + "/dir/../notyet", "",
       "testing: -test.memprofile (" + d + "/dangling2) and -test.trace (" + d +
           "/dir/../notyet) name the same file\n"},
      {d + "/dangling", d + "/other", d + "/loop", "", ""},
      {"/dev/null", "/dev/null", "/dev/null", "", ""},
  };
  for (const Case& c : cases) {
    // Adds the row's values to a failure, since the rows have no names.
    SCOPED_TRACE(c.cpu + " | " + c.mem + " | " + c.trace + " | " + c.outputdir);
    RunOptions options;
    options.cpuprofile = c.cpu;
    options.memprofile = c.mem;
    options.trace = c.trace;
    options.outputdir = c.outputdir;
    EXPECT_EQ(FindOutputClash(options).value_or(""), c.message);
  }
  fs::remove_all(d);
}

}  // namespace
}  // namespace runner
