// The two sessions a cell runs in (cell_run.h): timed, where each workload's
// meter is the steady clock, and counted, where it switches callgrind's
// collection and each workload's counts are dumped under its own name.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "runner/bench/count_collection.h"

namespace korvid::field {

class TimeMeter {
 public:
  void Resume() { start_ = std::chrono::steady_clock::now(); }
  void Pause() { total_ += std::chrono::steady_clock::now() - start_; }
  double seconds() const { return std::chrono::duration<double>(total_).count(); }

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::duration total_{};
};

struct WorkloadTime {
  double seconds = 0;
  std::int64_t ops = 0;
};

class TimedSession {
 public:
  TimeMeter& Start(std::string_view) {
    meter_ = TimeMeter();
    return meter_;
  }
  void Finish(std::string_view workload, std::int64_t ops) {
    times_[std::string(workload)] = WorkloadTime{meter_.seconds(), ops};
  }
  const std::map<std::string, WorkloadTime>& times() const { return times_; }

 private:
  TimeMeter meter_;
  std::map<std::string, WorkloadTime> times_;
};

class CountMeter {
 public:
  void Resume() { runner::StartCountCollection(); }
  void Pause() { runner::StopCountCollection(); }
};

// Dumps each workload's counts as "<prefix>/<workload>" and prints that
// name and the workload's operation count on `out`, for the script that
// turns the dumps into counts per operation.
// The meter also keeps the steady clock's time, so that the counted run can
// tell a cell that grows quadratically from one that does not.
class CountedSession {
 public:
  CountedSession(std::string prefix, std::FILE* out) : prefix_(std::move(prefix)), out_(out) {}
  CountMeter& Start(std::string_view) {
    runner::ZeroCounts();
    start_ = std::chrono::steady_clock::now();
    return meter_;
  }
  void Finish(std::string_view workload, std::int64_t ops) {
    const std::string name = prefix_ + "/" + std::string(workload);
    runner::DumpCounts(name);
    if (workload == "insert") {
      insert_time_ = WorkloadTime{
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(), ops};
    }
    std::fprintf(out_, "%s\t%lld\n", name.c_str(), static_cast<long long>(ops));
    std::fflush(out_);
  }
  // The insert workload's time (set-up between its builds included).
  WorkloadTime insert_time() const { return insert_time_; }

 private:
  std::string prefix_;
  std::FILE* out_;
  CountMeter meter_;
  std::chrono::steady_clock::time_point start_;
  WorkloadTime insert_time_;
};

}  // namespace korvid::field
