/*
 * Names the operating system and architecture, both fixed at compile time by predefined macros,
 * and the processor's brand, read from /proc/cpuinfo on the first call and kept from then on. The
 * brand is empty when that file cannot be opened or names none.
 */
#include "platform/system_info.h"

#include <fstream>
#include <string_view>

namespace platform {

const char* TargetOs() {
#if defined(__linux__)
  return "linux";
#elif defined(__APPLE__)
  return "darwin";
#elif defined(__FreeBSD__)
  return "freebsd";
#else
  return "unknown";
#endif
}

const char* TargetArch() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

namespace {

// /proc/cpuinfo names the brand in "model name" on x86 and in "Model" or
// "Hardware" on some Arm kernels; the first that is present wins.
std::string ReadCpuBrand() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  std::string fallback;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // This view and the value below point into line, so they hold only until the next getline.
    std::string_view key(line.data(), colon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    std::string_view value(line);
    value.remove_prefix(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (value.empty()) continue;
    if (key == "model name") return std::string(value);
    // Only remembered, so that a later "model name" still wins; of these two keys the first with a
    // value is kept.
    if ((key == "Model" || key == "Hardware") && fallback.empty()) fallback = value;
  }
  return fallback;
}

}  // namespace

const std::string& CpuBrandName() {
  static const std::string brand = ReadCpuBrand();
  return brand;
}

}  // namespace platform
