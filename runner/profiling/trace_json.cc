/*
 * Builds the trace as JSON text by hand: an event with the process's name, then two metadata
 * events per track, then one event per span. Names, categories and string arguments go through
 * JsonString, which adds the quotes itself, so the templates have none around those places. The
 * process event is written first and each track or span puts a comma before itself, so the list
 * stays valid when there are none.
 */
#include "runner/profiling/trace_json.h"

#include <fmt/format.h>

#include "runner/text/utf8.h"

namespace runner {
namespace {

// Nanoseconds as microseconds with three decimals, exactly.
std::string Micros(std::int64_t ns) {
  // The sign is written apart because the division would lose it: -5 ns gives -0.005, and 1234567
  // ns gives 1234.567.
  const char* sign = ns < 0 ? "-" : "";
  // Negating as unsigned also works for the smallest int64, whose magnitude does not fit the
  // signed type.
  const std::uint64_t abs =
      ns < 0 ? 0 - static_cast<std::uint64_t>(ns) : static_cast<std::uint64_t>(ns);
  return fmt::format("{}{}.{:03}", sign, abs / 1000, abs % 1000);
}

// Integers stay JSON numbers and strings are quoted, as in {"n":3,"s":"a"}; an empty list gives
// {}.
std::string ArgsJson(const std::vector<trace::Arg>& args) {
  std::string text = "{";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ',';
    text += JsonString(args[i].key) + ':';
    if (const auto* number = std::get_if<std::int64_t>(&args[i].value)) {
      text += std::to_string(*number);
    } else {
      text += JsonString(std::get<std::string>(args[i].value));
    }
  }
  return text + '}';
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    // The loop ends only if each decoded rune has a width of at least 1, since that is what is
    // removed from text.
    const DecodedRune r = DecodeRune(text);
    if (r.rune == '"' || r.rune == '\\') {
      out += '\\';
      out += static_cast<char>(r.rune);
    } else if (r.rune < 0x20) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(r.rune));
    } else if (r.rune == kReplacementRune || r.width > 1) {
      // The replacement rune may stand for a single bad byte, so width alone would send it to the
      // cast below, which would cut it to one char.
      AppendRune(out, r.rune);
    } else {
      out += static_cast<char>(r.rune);
    }
    text.remove_prefix(r.width);
  }
  return out + '"';
}

std::string TraceJson(const trace::Snapshot& snapshot, std::string_view process_name, int pid) {
  std::string text = "{\"displayTimeUnit\":\"ns\",\"traceEvents\":[\n";
  text += fmt::format(R"({{"name":"process_name","ph":"M","pid":{},"tid":0,"args":{{"name":{}}}}})",
                      pid, JsonString(process_name));
  for (const trace::Track& track : snapshot.tracks) {
    // The track's id is also its sort index, so a viewer orders the tracks by id.
    text += fmt::format(
        ",\n{{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":{0},\"tid\":{1},"
        "\"args\":{{\"name\":{2}}}}},\n"
        "{{\"name\":\"thread_sort_index\",\"ph\":\"M\",\"pid\":{0},\"tid\":{1},"
        "\"args\":{{\"sort_index\":{1}}}}}",
        pid, track.id, JsonString(track.name));
  }
  for (const trace::Span& span : snapshot.spans) {
    text += fmt::format(
        ",\n{{\"name\":{},\"cat\":{},\"ph\":\"X\",\"ts\":{},\"dur\":{},\"pid\":{},\"tid\":{},"
        "\"args\":{}}}",
        JsonString(span.name), JsonString(span.category), Micros(span.start_ns),
        Micros(span.duration_ns), pid, span.track, ArgsJson(span.args));
  }
  return text + "\n]}\n";
}

}  // namespace runner
