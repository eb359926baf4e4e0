#pragma once

#include <string>
#include <utility>
#include <variant>

namespace veltoria {

/// A user-facing failure text; what kit functions return instead of throwing.
struct Failure {
    std::string message;
    bool operator==(const Failure&) const = default;
};

/// The value of an operation that can fail, or the text that says why it failed.
template <class T> class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    /// The failure text; empty when the operation succeeded.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<Failure>(state_).message;
    }

private:
    std::variant<T, Failure> state_;
};

/// Success or a failure text, for operations without a value.
template <> class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return failure_; }

private:
    std::string failure_;
    bool failed_ = false;
};

} // namespace veltoria
