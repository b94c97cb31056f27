// The group the table probes with: SSE2 where the processor has it, the
// portable word-wise version elsewhere.
#pragma once

#include "map/group_portable.h"
#include "map/group_sse2.h"

namespace korvid::map_internal {

#if defined(__SSE2__)
using Group = GroupSse2;
#else
using Group = GroupPortable;
#endif

}  // namespace korvid::map_internal
