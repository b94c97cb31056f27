// The allocation profile of -test.memprofile, in the text heap-profile
// format that google-pprof reads:
//
//   heap profile: <live objects>: <live bytes> [<allocated objects>: <allocated bytes>] @
//   heapprofile <live objects>: <live bytes> [<allocated objects>: <allocated bytes>] @ 0x... 0x...
//   ...
//
//   MAPPED_LIBRARIES:
//   <the process's /proc/self/maps>
//
// The counts are already scaled from the samples to estimates of the whole
// ("heapprofile" tells the reader to take them as they are).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/alloc_sampler.h"

namespace runner {

std::string HeapProfileText(const std::vector<platform::AllocSite>& sites,
                            std::string_view mapped_libraries);

}  // namespace runner
