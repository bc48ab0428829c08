// A value or the message text of what went wrong. The SQL service reports every failure as a
// short text (callers match on its words), so the error side is a plain string.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace sql_bridge {

struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error.message)) {}  // NOLINT

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  // Preconditions: ok() for value(), !ok() for error().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, std::string> state_;
};

// For operations that succeed with nothing to return.
using Status = Result<std::monostate>;
inline Status ok_status() { return std::monostate{}; }

}  // namespace sql_bridge
