#pragma once

#include <string>
#include <utility>
#include <variant>

namespace korvel {

// A failure that crosses a boundary as a plain text, never as an exception.
struct Failure {
    std::string message;
};

template <class T>
class Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const std::string& error() const { return std::get<Failure>(state_).message; }

  private:
    std::variant<T, Failure> state_;
};

// The result of a step that yields nothing but can fail.
using Done = Result<std::monostate>;
inline Done done() { return Done(std::monostate{}); }

}  // namespace korvel
