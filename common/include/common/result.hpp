// A value or the text of what went wrong: the one result type of the native half. Failures that
// reach the page are short texts its callers match on, so the error side is a plain string.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kelvora {

struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}    // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit by design
  static Result failure(std::string message) { return Result(Error{std::move(message)}); }

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  // Preconditions: ok() for the value, !ok() for error().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

template <class T>
Result<T> fail(std::string message) {
  return Result<T>(Error{std::move(message)});
}

// For operations that succeed with nothing to return. (Not called Status: Xlib defines that.)
using VoidResult = Result<std::monostate>;
inline VoidResult ok_status() { return std::monostate{}; }

}  // namespace kelvora
