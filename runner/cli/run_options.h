// RunOptions: the parsed command line, one field per option, each holding
// its default until the command line sets it.
#pragma once

#include <cstdint>
#include <string>

namespace runner {

// Quiet, verbose, or framed (verbose output framed for a machine reader).
enum class Verbosity { kQuiet, kVerbose, kFramed };

// A bench or fuzz time: a duration or an iteration count, at most one of
// them non-zero. Whether zero is valid is the option's rule (its kind).
struct DurationOrCount {
  std::int64_t duration_ns = 0;
  std::int64_t count = 0;
};

inline constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

struct RunOptions {
  bool short_mode = false;                  // -test.short
  bool failfast = false;                    // -test.failfast
  std::string outputdir;                    // -test.outputdir
  Verbosity verbosity = Verbosity::kQuiet;  // -test.v
  std::uint64_t count = 1;                  // -test.count
  std::string coverprofile;                 // -test.coverprofile
  std::string gocoverdir;                   // -test.gocoverdir
  std::string list;                         // -test.list
  std::string run;                          // -test.run
  std::string skip;                         // -test.skip
  std::string memprofile;                   // -test.memprofile
  std::int64_t memprofilerate = 0;          // -test.memprofilerate
  std::string cpuprofile;                   // -test.cpuprofile
  std::string blockprofile;                 // -test.blockprofile
  std::int64_t blockprofilerate = 1;        // -test.blockprofilerate
  std::string mutexprofile;                 // -test.mutexprofile
  std::int64_t mutexprofilefraction = 1;    // -test.mutexprofilefraction
  bool paniconexit0 = false;                // -test.paniconexit0
  std::string trace;                        // -test.trace
  std::int64_t timeout_ns = 0;              // -test.timeout
  std::string cpu;                          // -test.cpu
  std::int64_t parallel = 1;                // -test.parallel; set to the processor limit at start
  std::string testlogfile;                  // -test.testlogfile
  std::string shuffle = "off";              // -test.shuffle
  bool fullpath = false;                    // -test.fullpath
  std::string bench;                        // -test.bench
  bool benchmem = false;                    // -test.benchmem
  DurationOrCount benchtime{kNanosPerSecond, 0};              // -test.benchtime
  std::string fuzz;                                           // -test.fuzz
  DurationOrCount fuzztime{0, 0};                             // -test.fuzztime
  DurationOrCount fuzzminimizetime{60 * kNanosPerSecond, 0};  // -test.fuzzminimizetime
  std::string fuzzcachedir;                                   // -test.fuzzcachedir
  bool fuzzworker = false;                                    // -test.fuzzworker

  bool verbose() const { return verbosity != Verbosity::kQuiet; }
  bool framed() const { return verbosity == Verbosity::kFramed; }
};

}  // namespace runner
