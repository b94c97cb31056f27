// Running one test: on a task of its own for a test, on the calling task
// for a root context; the end-of-test processing runs however the function
// ends (return, AbortTest, panic).
#pragma once

#include <functional>

#include "runner/testing/test_context.h"

namespace runner {

// Calls body(test) and then does the end-of-test processing on the calling
// task. A panic ends the process through ReportPanic.
void RunTestBody(TestContext& test, const std::function<void(TestContext&)>& body);

// Announces the test, enters it in the running list, runs RunTestBody on a
// new task with the current processor limit, waits for its end, then lets
// the parent print its name line.
void RunTestOnOwnTask(TestContext& test, const std::function<void(TestContext&)>& body);

}  // namespace runner
