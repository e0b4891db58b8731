/*
 * Holds either a T or a failure message in one variant, where index 0 means success. A plain T
 * converts implicitly, which lets functions return their value directly, and failure builds the
 * error side. Callers test ok() or the bool conversion first, because value() or error() on the
 * wrong side throws std::bad_variant_access.
 */
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tarvix::framework {

// A value or an error text; the framework's results at its boundaries.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Result failure(std::string message) { return Result(Failed{std::move(message)}); }

  [[nodiscard]] bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  T& operator*() { return value(); }
  T* operator->() { return &value(); }
  [[nodiscard]] const std::string& error() const { return std::get<1>(v_).message; }

 private:
  struct Failed {
    std::string message;
  };
  explicit Result(Failed f) : v_(std::move(f)) {}
  std::variant<T, Failed> v_;
};

}  // namespace tarvix::framework
