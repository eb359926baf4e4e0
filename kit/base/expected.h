#pragma once

#include <string>
#include <utility>
#include <variant>

namespace veltoria {

/// The value of an operation that can fail, or the typed failure that says why; for callers that
/// need to tell failures apart. The failure type gives its user-facing text as
/// `errorDescription()`.
template <class T, class E> class Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    /// The failure; only valid when the operation failed.
    const E& failure() const { return std::get<1>(state_); }

    /// The failure's user-facing text; empty when the operation succeeded.
    std::string error() const { return ok() ? std::string() : failure().errorDescription(); }

private:
    std::variant<T, E> state_;
};

} // namespace veltoria
