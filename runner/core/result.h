// Result<T>: a value or an error text, for parsers of user input.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace runner {

// Carries a parse outcome in which value_ alone decides success, so an empty error text still
// means failure; value() is valid only when ok() is true.
template <typename T>
class Result {
 public:
  // For an optional T, Ok(nullopt) is a success that holds an empty optional.
  static Result Ok(T value) { return Result(std::move(value), {}); }
  static Result Error(std::string error) { return Result(std::nullopt, std::move(error)); }

  bool ok() const { return value_.has_value(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }

 private:
  Result(std::optional<T> value, std::string error)
      : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

}  // namespace runner
