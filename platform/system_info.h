// Identifiers of the build target and the processor, for benchmark headers.
#pragma once

#include <string>

namespace platform {

// Operating system of the build target, lower case ("linux").
const char* TargetOs();

// Processor architecture of the build target, lower case ("amd64", "arm64").
const char* TargetArch();

// The processor's brand name as the operating system reports it, or empty
// when it cannot be read. Read once and then reused.
const std::string& CpuBrandName();

}  // namespace platform
