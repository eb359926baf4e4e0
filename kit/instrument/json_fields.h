#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

namespace veltoria {

/// The JSON value type of the instrument's stored forms; objects keep their keys in the order
/// they were written.
using Json = nlohmann::ordered_json;

/// Strict reads of one member of a JSON object: each gives nothing when `object` is not an
/// object, the key is missing or its value is not of exactly the named kind. Pure; any thread.
namespace JsonFields {

/// A finite number, integer or not.
std::optional<double> number(const Json& object, const char* key);
/// A whole number written as an integer (not 1.0) that fits an `int`.
std::optional<int> integer(const Json& object, const char* key);
std::optional<bool> boolean(const Json& object, const char* key);
std::optional<std::string> text(const Json& object, const char* key);
/// The member's value, whatever its kind.
const Json* member(const Json& object, const char* key);

/// Reads members one after the other into their places and keeps the key of the first one that
/// could not be read; after a failure it reads nothing more.
class Reader {
public:
    explicit Reader(const Json& object) : object_(object) {}

    /// `read(object, key)` gives an optional value; when it has one, it goes into `out`.
    template <class T, class Read> Reader& take(const char* key, Read read, T& out) {
        if (failed_ == nullptr) {
            if (auto value = read(object_, key)) {
                out = std::move(*value);
            } else {
                failed_ = key;
            }
        }
        return *this;
    }

    /// The key that was missing or of the wrong kind; null while everything was read.
    const char* failed() const { return failed_; }

private:
    const Json& object_;
    const char* failed_ = nullptr;
};

} // namespace JsonFields
} // namespace veltoria
