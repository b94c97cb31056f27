/*
 * Starts the recordings that the options ask for in the constructor and turns them into files in
 * Finish. A path that stays empty marks an output as not asked for. Finish holds the mutex for its
 * whole run, so a second caller waits until the first has tried every file.
 */
#include "runner/profiling/profile_session.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/alloc_sampler.h"
#include "runner/core/trace_recorder.h"
#include "runner/profiling/heap_profile.h"
#include "runner/profiling/output_file.h"
#include "runner/profiling/trace_json.h"

namespace runner {
namespace {

// Gives the mappings as they are at the time of the call, or an empty text when the file cannot be
// opened.
std::string ReadProcSelfMaps() {
  std::ifstream in("/proc/self/maps");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProfileSession::ProfileSession(const RunOptions& options, std::string process_name)
    : process_name_(std::move(process_name)) {
  if (!options.cpuprofile.empty()) cpu_path_ = ProfilePath(options.outputdir, options.cpuprofile);
  if (!options.memprofile.empty()) mem_path_ = ProfilePath(options.outputdir, options.memprofile);
  if (!options.trace.empty()) trace_path_ = ProfilePath(options.outputdir, options.trace);

  if (!trace_path_.empty()) trace::StartTrace();
  // The CPU profiler starts before the allocation sampler and stops after
  // it (Finish), so that its library and its sample buffer, allocated and
  // freed through the counted allocation, stay out of the allocation profile.
  if (!cpu_path_.empty()) {
    cpu_ = std::make_unique<CpuProfile>();
    // A failed start does not stop the run; the reason is kept here for Finish to report.
    cpu_start_error_ = cpu_->Start();
  }
  if (!mem_path_.empty()) {
    platform::StartAllocSampling(options.memprofilerate > 0 ? options.memprofilerate
                                                            : kDefaultMemProfileRate);
  }
}

bool ProfileSession::Finish(TextSink& err) {
  std::lock_guard lock(mutex_);
  // That written_ is set, not its value, marks the work as done: after a failure it holds false,
  // and a later call returns that without trying again.
  if (written_) return *written_;
  bool ok = true;
  // A failure clears ok but does not return from Finish, so the remaining outputs are still tried.
  auto fail = [&](const char* what, const std::string& path, const std::string& reason) {
    err.Write("testing: cannot write " + std::string(what) + " to " + path + ": " + reason + "\n");
    ok = false;
  };
  auto write = [&](const char* what, const std::string& path, std::string_view bytes) {
    if (const std::optional<std::string> reason = WriteWholeFile(path, bytes)) {
      fail(what, path, *reason);
    }
  };

  std::vector<platform::AllocSite> sites;
  // Sampling stops before any of the texts below are built, so the memory they take does not show
  // up in the allocation profile.
  if (!mem_path_.empty()) sites = platform::StopAllocSampling();
  if (cpu_) {
    // Stop is called only after a Start that succeeded.
    if (cpu_start_error_) {
      fail("cpu profile", cpu_path_, *cpu_start_error_);
    } else if (Result<std::string> profile = cpu_->Stop(); !profile.ok()) {
      fail("cpu profile", cpu_path_, profile.error());
    } else {
      write("cpu profile", cpu_path_, profile.value());
    }
  }
  if (!mem_path_.empty()) {
    write("allocation profile", mem_path_, HeapProfileText(sites, ReadProcSelfMaps()));
  }
  if (!trace_path_.empty()) {
    write("trace", trace_path_,
          TraceJson(trace::TakeSnapshot(), process_name_, static_cast<int>(::getpid())));
  }
  written_ = ok;
  return ok;
}

}  // namespace runner
