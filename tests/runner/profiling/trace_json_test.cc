/*
 * Checks the JSON text written for a trace, first the quoting of single strings and then a whole
 * document made from a small hand-built snapshot. The comparison is byte for byte, so field order
 * and line breaks count.
 */
#include "runner/profiling/trace_json.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(JsonString, EscapesAndKeepsTheTextValidUtf8) {
  // Each byte that is not part of valid UTF-8 becomes U+FFFD, the bytes ef bf bd: two for ff fe,
  // one for the cut-off c3 at the end. The literal is split before "end" because the hex escape
  // would otherwise take in the "e".
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"BenchmarkLookup-2", "\"BenchmarkLookup-2\""},
      {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
      {"tab\tnew\nline\x01", "\"tab\\u0009new\\u000aline\\u0001\""},
      {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
      {"bad\xff\xfe"
       "end\xc3",
       "\"bad\xef\xbf\xbd\xef\xbf\xbd"
       "end\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(TraceJson, NamesTracksAndWritesSpansInMicroseconds) {
  trace::Snapshot snapshot;
  snapshot.tracks = {{1, "main"}, {2, "TestA"}};
  // Times go in as nanoseconds and come out as microseconds with three decimals: 1'234'567 becomes
  // 1234.567 and 89 becomes 0.089. String arguments are quoted, integers are not.
  snapshot.spans = {
      {"TestA", "test", 2, 1'234'567, 89, {{"status", std::string("PASS")}}},
      {"BenchmarkB-2", "run", 1, 5'000'000'000, 7, {{"iterations", std::int64_t{12}}}}};
  EXPECT_EQ(
      TraceJson(snapshot, "korvid", 42),
      "{\"displayTimeUnit\":\"ns\",\"traceEvents\":[\n"
      "{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":42,\"tid\":0,\"args\":{\"name\":\"korvid\"}}"
      ",\n"
      "{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":42,\"tid\":1,\"args\":{\"name\":\"main\"}},\n"
      "{\"name\":\"thread_sort_index\",\"ph\":\"M\",\"pid\":42,\"tid\":1,\"args\":{\"sort_index\":"
      "1}},\n"
      "{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":42,\"tid\":2,\"args\":{\"name\":\"TestA\"}},"
      "\n"
      "{\"name\":\"thread_sort_index\",\"ph\":\"M\",\"pid\":42,\"tid\":2,\"args\":{\"sort_index\":"
      "2}},\n"
      "{\"name\":\"TestA\",\"cat\":\"test\",\"ph\":\"X\",\"ts\":1234.567,\"dur\":0.089,\"pid\":42,"
      "\"tid\":2,\"args\":{\"status\":\"PASS\"}},\n"
      "{\"name\":\"BenchmarkB-2\",\"cat\":\"run\",\"ph\":\"X\",\"ts\":5000000.000,\"dur\":0.007,"
      "\"pid\":42,\"tid\":1,\"args\":{\"iterations\":12}}\n"
      "]}\n");
}

}  // namespace
}  // namespace runner
