/*
 * Starts a child program, collects what it writes and how it ended, and masks measured numbers in
 * text so that runs can be compared. RunProcess makes one pipe per output stream, spawns the
 * child, closes its own write ends, drains both pipes and then waits, gathering everything in one
 * ProcessResult. Draining has to come before waiting, because a child blocked on a full pipe does
 * not exit. The masking functions work on plain text and touch no process.
 */
#include "tests/support/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <regex>
#include <stdexcept>

extern char** environ;

namespace testsupport {

std::vector<char*> SpawnArgv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // posix_spawn takes pointers to non-const char but does not modify the strings, so the const is
  // cast away.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

void WaitForExit(pid_t pid, ProcessResult& result) {
  int wstatus = 0;
  // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.term_signal = WTERMSIG(wstatus);
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::vector<char*> argv = SpawnArgv(program, args);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its write ends, or the reads in DrainPipes would not see end of file
  // after the child exits.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }

  ProcessResult result;
  DrainPipes(out_pipe[0], err_pipe[0], result);
  WaitForExit(pid, result);
  return result;
}

void DrainPipes(int out_fd, int err_fd, ProcessResult& result) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a closed write end may report only POLLHUP,
      // and the read then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so -1 retires this pipe while the other is still
        // read.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::string MaskNumbers(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
      // A dot joins the number only when a digit follows it: "1.25s" gives "Ns", "3." gives "N."
      // and "1.2.3" gives "N.N".
      if (i + 1 < text.size() && text[i] == '.' &&
          std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
      }
      out += 'N';
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string MaskDurations(const std::string& text) {
  // Exactly two fraction digits are needed, so "(1.23s)" matches and "(1.2s)" stays as it is.
  static const std::regex duration(R"(\(\d+\.\d\ds\))");
  return std::regex_replace(text, duration, "(D)");
}

}  // namespace testsupport
