#include "runner/profiling/output_clash.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "runner/profiling/output_file.h"

namespace runner {
namespace {

// What identifies the file a path names: the device and inode of an
// existing file, or else the path with links and dots resolved.
struct FileIdentity {
  bool exists = false;
  bool is_device = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string resolved;

  bool SameFileAs(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    if (exists) return device == other.device && inode == other.inode;
    return resolved == other.resolved;
  }
};

// A link to a file that does not exist yet names that file: writing
// through it creates the file the link points at. Follows such links, as
// the system would, to the path that writing would create.
std::filesystem::path FollowLinksToAbsentFiles(std::filesystem::path path) {
  // The system gives up after 40 links in a row (ELOOP); so does this.
  for (int links = 0; links < 40; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) break;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    identity.exists = true;
    identity.is_device = S_ISCHR(info.st_mode);
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  absolute = FollowLinksToAbsentFiles(absolute);
  // Resolves the part that exists; the rest is only normalised.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error) resolved = absolute.lexically_normal();
  identity.resolved = resolved.string();
  return identity;
}

}  // namespace

std::optional<std::string> FindOutputClash(const RunOptions& options) {
  struct Output {
    const char* option;
    std::string path;
    FileIdentity identity;
  };
  std::vector<Output> outputs;
  for (const auto& [option, name] :
       {std::pair{"cpuprofile", &options.cpuprofile}, std::pair{"memprofile", &options.memprofile},
        std::pair{"trace", &options.trace}}) {
    if (name->empty()) continue;
    std::string path = ProfilePath(options.outputdir, *name);
    FileIdentity identity = IdentityOf(path);
    outputs.push_back({option, std::move(path), std::move(identity)});
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      const Output& a = outputs[i];
      const Output& b = outputs[j];
      if (a.identity.is_device || !a.identity.SameFileAs(b.identity)) continue;
      return "testing: -test." + std::string(a.option) + " (" + a.path + ") and -test." + b.option +
             " (" + b.path + ") name the same file\n";
    }
  }
  return std::nullopt;
}

}  // namespace runner
