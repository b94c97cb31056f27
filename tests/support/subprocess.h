// Runs a program as a subprocess and captures its standard output, standard
// error and exit status, for end-to-end tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;      // exit status when the process exited normally
  int term_signal = 0;  // the signal that ended it, or 0
};

// Runs program with args (argv[0] is the program path) and an empty
// environment apart from PATH; both pipes are drained concurrently.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

// The argument vector for posix_spawn: program, args, then a null pointer.
// It points into the strings, which must outlive it.
std::vector<char*> SpawnArgv(const std::string& program, const std::vector<std::string>& args);

// Reads both pipes at once until each reaches end of file, appending to
// result.out and result.err, and closes them.
void DrainPipes(int out_fd, int err_fd, ProcessResult& result);

// Reads fd to end of file.
std::string ReadAll(int fd);

// Waits for pid to end and records its exit status or ending signal.
void WaitForExit(pid_t pid, ProcessResult& result);

// Replaces every maximal run of digits (with an optional decimal point and
// fraction) in text by "N", so measured numbers can be compared.
std::string MaskNumbers(const std::string& text);

// Replaces every test duration "(1.23s)" in text by "(D)".
std::string MaskDurations(const std::string& text);

}  // namespace testsupport
