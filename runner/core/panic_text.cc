/*
 * Rethrows the stored exception, which must not be null, so that the handlers can choose its text
 * by type.
 */
#include "runner/core/panic_text.h"

namespace runner {

std::string PanicText(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s != nullptr ? s : "(null)";
  } catch (...) {
    return "unknown exception (not derived from std::exception)";
  }
}

}  // namespace runner
