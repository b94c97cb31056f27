#include "runner/import_path.h"

namespace runner {

std::string ImportPath;

}  // namespace runner
