// The text of a panic: what a test or benchmark function threw.
#pragma once

#include <exception>
#include <string>

namespace runner {

// An exception's message for std::exception and for thrown texts;
// a fixed description for anything else.
std::string PanicText(std::exception_ptr thrown);

}  // namespace runner
