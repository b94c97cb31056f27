// A small JSON reader for tests that check files the programs write.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace testsupport {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue>;

struct JsonValue {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>,
               std::shared_ptr<JsonObject>>
      value;

  bool is_object() const { return std::holds_alternative<std::shared_ptr<JsonObject>>(value); }
  bool is_array() const { return std::holds_alternative<std::shared_ptr<JsonArray>>(value); }
  bool is_string() const { return std::holds_alternative<std::string>(value); }
  bool is_number() const { return std::holds_alternative<double>(value); }

  // REQUIRES: the value is of that kind.
  const JsonObject& object() const { return *std::get<std::shared_ptr<JsonObject>>(value); }
  const JsonArray& array() const { return *std::get<std::shared_ptr<JsonArray>>(value); }
  const std::string& string() const { return std::get<std::string>(value); }
  double number() const { return std::get<double>(value); }

  // The member `key` of an object, or null when there is none.
  const JsonValue* Find(const std::string& key) const;
};

// Parses a whole JSON text (RFC 8259). Returns nothing, and the reason in
// *error, when the text is not valid JSON.
std::optional<JsonValue> ParseJson(std::string_view text, std::string* error);

}  // namespace testsupport
