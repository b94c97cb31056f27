// Runs this program again as a child process with one more glibc tunable,
// so that one command can compare the maps with and without it.
#pragma once

#include <string>
#include <vector>

namespace korvid::bench {

// The glibc setting that backs the heap with transparent huge pages; maps
// that allocate through malloc get huge pages only with it.
inline constexpr const char* kGlibcHugePages = "glibc.malloc.hugetlb=1";

// Starts this program with `args` (argv[0] included) and `tunable` added to
// GLIBC_TUNABLES, inheriting standard output and error, and waits for it.
// Answers whether it ran and exited with status 0.
bool RunSelfWithTunable(const std::vector<std::string>& args, const std::string& tunable);

}  // namespace korvid::bench
