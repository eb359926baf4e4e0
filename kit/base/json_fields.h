#pragma once

#include "kit/base/expected.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

/// Strict reads of values in parsed JSON, for every stored or imported form: a value is taken
/// only when it is exactly of the kind asked for, where the JSON library would quietly convert
/// (true to 1, 3.7 to 3, a number to text). The readers work on any of the library's value types
/// (`nlohmann::json`, `nlohmann::ordered_json`) and leave the texts the user reads to the form.
/// Pure; any thread.
namespace veltoria::JsonFields {

/// Why a value could not be read.
enum class Fault {
    missing,    ///< the object has no such member, or is no object at all
    wrongKind,  ///< the value is not of the kind asked for
    outOfRange, ///< an integer, written as one, beyond the type asked for
};

/// A value read from JSON, or the fault that kept it from being read.
template <class T> using Field = Expected<T, Fault>;

/// The member `key` of `object`; null when `object` is not an object or has no such member.
template <class Json> const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found != object.end() ? &*found : nullptr;
}

/// Reads a finite number, integer or not; no form can use infinity or NaN, which a value built
/// in memory may hold.
struct NumberRead {
    template <class Json> Field<double> operator()(const Json& value) const {
        if (!value.is_number()) {
            return Fault::wrongKind;
        }
        const double result = value.template get<double>();
        if (!std::isfinite(result)) {
            return Fault::wrongKind;
        }
        return result;
    }
};
inline constexpr NumberRead number{};

/// Whether a whole number written as a real (3.0, 1e2), as some programs write 3, counts as an
/// integer.
enum class Reals { refused, wholeAccepted };

/// Reads a whole number that fits the signed type `T`. An integer written as one beyond `T` is
/// out of range; a real is of the wrong kind unless `reals` accepts it and it is whole and within
/// `T`. A Boolean is never a number.
template <class T, Reals reals = Reals::refused> struct IntegerRead {
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>);

    template <class Json> Field<T> operator()(const Json& value) const {
        constexpr T low = std::numeric_limits<T>::min();
        constexpr T high = std::numeric_limits<T>::max();
        if (value.is_number_unsigned()) { // how the library keeps every non-negative integer
            const auto raw = value.template get<std::uint64_t>();
            if (raw > static_cast<std::uint64_t>(high)) {
                return Fault::outOfRange;
            }
            return static_cast<T>(raw);
        }
        if (value.is_number_integer()) {
            const auto raw = value.template get<std::int64_t>();
            if (raw < low || raw > high) {
                return Fault::outOfRange;
            }
            return static_cast<T>(raw);
        }
        if (reals == Reals::wholeAccepted && value.is_number_float()) {
            const double real = value.template get<double>();
            // From the lowest value of T to just below 2^(bits - 1), both powers of two that a
            // double holds exactly.
            const double limit = -static_cast<double>(low);
            if (std::trunc(real) == real && real >= -limit && real < limit) {
                return static_cast<T>(real);
            }
        }
        return Fault::wrongKind;
    }
};
template <class T, Reals reals = Reals::refused> inline constexpr IntegerRead<T, reals> integer{};

/// Reads true or false.
struct BooleanRead {
    template <class Json> Field<bool> operator()(const Json& value) const {
        if (!value.is_boolean()) {
            return Fault::wrongKind;
        }
        return value.template get<bool>();
    }
};
inline constexpr BooleanRead boolean{};

/// Reads a string.
struct TextRead {
    template <class Json> Field<std::string> operator()(const Json& value) const {
        if (!value.is_string()) {
            return Fault::wrongKind;
        }
        return value.template get<std::string>();
    }
};
inline constexpr TextRead text{};

/// Reads the member `key` of `object` with `read`, one of the readers above.
template <class Json, class Read>
auto field(const Json& object, std::string_view key, const Read& read) -> decltype(read(object)) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return Fault::missing;
    }
    return read(*value);
}

/// Reads members of one object one after the other into their places and keeps the key of the
/// first one that could not be read; after a failure it reads nothing more.
template <class Json> class Reader {
public:
    explicit Reader(const Json& object) : object_(object) {}

    /// `read(value)` gives the member's value, or nothing (an empty optional or a fault); when it
    /// gives one, it goes into `out`.
    template <class T, class Read> Reader& take(const char* key, const Read& read, T& out) {
        if (failed_ != nullptr) {
            return *this;
        }
        const Json* value = member(object_, key);
        if (value == nullptr) {
            failed_ = key;
        } else if (auto got = read(*value)) {
            out = std::move(*got);
        } else {
            failed_ = key;
        }
        return *this;
    }

    /// The key that was missing or could not be read; null while everything was read.
    const char* failed() const { return failed_; }

private:
    const Json& object_;
    const char* failed_ = nullptr;
};

} // namespace veltoria::JsonFields
