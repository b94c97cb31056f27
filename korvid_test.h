// The lab's tests and benchmarks, registered by the entry.
#pragma once

#include "runner/bench/bench_context.h"
#include "runner/testing/test_context.h"

namespace korvid {

void TestIterationOrder(runner::TestContext& t);
void TestMapRetention(runner::TestContext& t);

void BenchmarkClear(runner::BenchContext& b);
void BenchmarkDeleteLoop(runner::BenchContext& b);
void BenchmarkInsertNoPresize(runner::BenchContext& b);
void BenchmarkInsertPresize(runner::BenchContext& b);
void BenchmarkLookup(runner::BenchContext& b);

}  // namespace korvid
