// The profiles and the trace that the command line asks for: started when
// the options take effect, written once, at the end of the run or when the
// time-limit alarm goes off, whichever comes first.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "runner/cli/run_options.h"
#include "runner/profiling/cpu_profile.h"
#include "runner/text/text_sink.h"

namespace runner {

// Mean bytes between allocation samples when -test.memprofilerate is 0
// or below.
inline constexpr std::int64_t kDefaultMemProfileRate = 512 * 1024;

class ProfileSession {
 public:
  // Starts the CPU profiler, the allocation sampler and the trace as the
  // options ask; nothing when they ask for none. process_name names the
  // process in the trace.
  ProfileSession(const RunOptions& options, std::string process_name);

  // Writes every requested profile and the trace. Each one that cannot be
  // written gets a message with its path and the reason on err. Returns
  // whether all were written. Only the first call writes; later calls
  // return its result. Safe to call from any thread.
  bool Finish(TextSink& err);

 private:
  std::string cpu_path_, mem_path_, trace_path_;  // empty: not asked for
  std::string process_name_;
  std::unique_ptr<CpuProfile> cpu_;
  std::optional<std::string> cpu_start_error_;

  std::mutex mutex_;
  std::optional<bool> written_;
};

}  // namespace runner
