// The trace of -test.trace in the Trace Event JSON format, which Perfetto's
// UI and chrome://tracing open: one complete event ("ph": "X") per span,
// with microsecond times, and metadata events that name the process and
// each thread's track.
#pragma once

#include <string>
#include <string_view>

#include "runner/core/trace_recorder.h"

namespace runner {

std::string TraceJson(const trace::Snapshot& snapshot, std::string_view process_name, int pid);

// `text` as a JSON string literal, quotes included. Bytes that are not
// valid UTF-8 become U+FFFD, so the file stays valid JSON.
std::string JsonString(std::string_view text);

}  // namespace runner
