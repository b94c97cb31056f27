#include "runner/text/text_sink.h"

#include "platform/blocking_write.h"

namespace runner {

// A failed write loses the text; the run goes on.
void FdSink::Write(std::string_view text) { platform::WriteAll(fd_, text.data(), text.size()); }

}  // namespace runner
