// Writing a profile or trace to its file, with the reason when that fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace runner {

// Where a profile named `name` goes: `name` itself when it is absolute or
// no output directory is set, otherwise `name` inside `outputdir`.
std::string ProfilePath(std::string_view outputdir, std::string_view name);

// Creates or truncates the file at `path` and writes `bytes` to it. Returns
// the system's reason when opening, writing or closing fails.
std::optional<std::string> WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace runner
