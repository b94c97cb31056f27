// Registration records: a name and its function, for tests, benchmarks,
// fuzz targets and examples.
#pragma once

#include <string>
#include <vector>

namespace runner {

class TestContext;
class BenchContext;

using TestFunction = void (*)(TestContext&);
using BenchFunction = void (*)(BenchContext&);

struct TestEntry {
  std::string name;
  TestFunction function;
};

struct BenchEntry {
  std::string name;
  BenchFunction function;
};

struct FuzzTarget {
  std::string name;
  void (*function)();
};

struct Example {
  std::string name;
  void (*function)();
  std::string output;
  bool unordered;
};

}  // namespace runner
