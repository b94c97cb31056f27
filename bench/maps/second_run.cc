/*
 * Copies the current environment with the tunable merged in, spawns the running executable with
 * it, and blocks until that child ends. The parent's own environment stays unchanged.
 */
#include "second_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace korvid::bench {

bool RunSelfWithTunable(const std::vector<std::string>& args, const std::string& tunable) {
  std::vector<std::string> environment;
  bool tunables_seen = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string variable = *entry;
    if (variable.rfind("GLIBC_TUNABLES=", 0) == 0) {
      // glibc separates tunables with colons, so settings already present are kept.
      variable += ":" + tunable;
      tunables_seen = true;
    }
    environment.push_back(std::move(variable));
  }
  if (!tunables_seen) environment.push_back("GLIBC_TUNABLES=" + tunable);

  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Pointers are taken only once environment has stopped growing; a later push_back could move the
  // strings and leave them dangling.
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) {
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR retries.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace korvid::bench
