// The lab package's import path, printed in the benchmark header. Empty
// until the entry's initialiser sets it.
#pragma once

#include <string>

namespace runner {

extern std::string ImportPath;

}  // namespace runner
