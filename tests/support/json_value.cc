/*
 * Parses JSON text into JsonValue trees by recursive descent. ParseJson runs a fresh Parser, whose
 * Document reads one value and insists that nothing but white space follows. Value looks at the
 * first character and hands over to the method for that kind; Array and Object call Value again
 * for their contents. All of them advance one shared position, and the first failure is recorded
 * and passed up as an empty optional.
 */
#include "tests/support/json_value.h"

#include <cstdlib>

namespace testsupport {
namespace {

// Good for one document, since the position and the error are not reset. It only views the text,
// which must outlive it.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The recorded error decides the outcome, even when a value was read: "1 x" yields a number,
  // then fails with "text after the value at byte 2". The byte is where parsing stopped. The error
  // pointer may be null, and its target is left alone on success.
  std::optional<JsonValue> Document(std::string* error) {
    std::optional<JsonValue> v = Value();
    SkipSpace();
    if (v && pos_ != text_.size()) Fail("text after the value");
    if (!error_.empty()) {
      if (error) *error = error_ + " at byte " + std::to_string(pos_);
      return std::nullopt;
    }
    return v;
  }

 private:
  // Keeps the first reason, the one closest to the cause.
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  // White space is skipped even when the character does not match and false is returned.
  bool Eat(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Moves on only after a full match; near the end of the text substr yields a shorter piece,
  // which compares unequal.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::optional<JsonValue> Value() {
    SkipSpace();
    if (pos_ >= text_.size()) {
      Fail("unexpected end");
      return std::nullopt;
    }
    const char c = text_[pos_];
    if (c == '{') return Object();
    if (c == '[') return Array();
    if (c == '"') {
      std::optional<std::string> s = String();
      if (!s) return std::nullopt;
      return JsonValue{std::move(*s)};
    }
    if (Literal("true")) return JsonValue{true};
    if (Literal("false")) return JsonValue{false};
    if (Literal("null")) return JsonValue{nullptr};
    // Everything else is tried as a number, so a misspelt "nul" is reported as "bad value".
    return Number();
  }

  std::optional<JsonValue> Number() {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    if (!digits()) {
      Fail("bad value");
      return std::nullopt;
    }
    // The comma expression steps over the point before looking for digits, so "1." fails.
    if (pos_ < text_.size() && text_[pos_] == '.' && (++pos_, !digits())) {
      Fail("bad fraction");
      return std::nullopt;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) {
        Fail("bad exponent");
        return std::nullopt;
      }
    }
    // strtod needs a terminated string, which a view does not promise, hence the copy.
    return JsonValue{std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr)};
  }

  // Expects the position on the opening quote and leaves it just after the closing one. A break
  // out of the loop ends in "unterminated string", whereas a break inside the switch only ends
  // that escape.
  std::optional<std::string> String() {
    ++pos_;  // the opening quote
    std::string out;
    while (pos_ < text_.size()) {
      // Unsigned, so that bytes of 0x80 and above are not taken for control characters below.
      const unsigned char c = static_cast<unsigned char>(text_[pos_++]);
      if (c == '"') return out;
      if (c < 0x20) break;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (pos_ >= text_.size()) break;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          if (pos_ + 4 > text_.size()) break;
          const unsigned long code =
              std::strtoul(std::string(text_.substr(pos_, 4)).c_str(), nullptr, 16);
          pos_ += 4;
          // Enough for the tests: code points of the Basic Multilingual Plane.
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else if (code < 0x800) {
            // Two bytes of UTF-8: 0xB5 becomes C2 B5.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            // Three bytes: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          }
          break;
        }
        default:
          Fail("bad escape");
          return std::nullopt;
      }
    }
    Fail("unterminated string");
    return std::nullopt;
  }

  std::optional<JsonValue> Array() {
    ++pos_;
    auto array = std::make_shared<JsonArray>();
    // The empty array is handled first because the loop demands a value after "[" and after each
    // comma, which also makes "[1,]" fail.
    if (Eat(']')) return JsonValue{array};
    do {
      std::optional<JsonValue> v = Value();
      if (!v) return std::nullopt;
      array->push_back(std::move(*v));
    } while (Eat(','));
    if (!Eat(']')) {
      Fail("expected ']'");
      return std::nullopt;
    }
    return JsonValue{array};
  }

  // Members are stored by assignment, so a repeated name keeps its last value.
  std::optional<JsonValue> Object() {
    ++pos_;
    auto object = std::make_shared<JsonObject>();
    if (Eat('}')) return JsonValue{object};
    do {
      // String does not skip white space and takes the current character for the quote, so both
      // are settled here.
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') {
        Fail("expected a member name");
        return std::nullopt;
      }
      std::optional<std::string> key = String();
      if (!key) return std::nullopt;
      if (!Eat(':')) {
        Fail("expected ':'");
        return std::nullopt;
      }
      std::optional<JsonValue> v = Value();
      if (!v) return std::nullopt;
      (*object)[*key] = std::move(*v);
    } while (Eat(','));
    if (!Eat('}')) {
      Fail("expected '}'");
      return std::nullopt;
    }
    return JsonValue{object};
  }

  std::string_view text_;
  // Never goes past text_.size(), which substr relies on.
  std::size_t pos_ = 0;
  // Empty as long as nothing has failed.
  std::string error_;
};

}  // namespace

// Null means no such member or not an object at all; a member whose value is JSON null still gives
// a non-null pointer.
const JsonValue* JsonValue::Find(const std::string& key) const {
  if (!is_object()) return nullptr;
  const auto it = object().find(key);
  return it == object().end() ? nullptr : &it->second;
}

std::optional<JsonValue> ParseJson(std::string_view text, std::string* error) {
  return Parser(text).Document(error);
}

}  // namespace testsupport
