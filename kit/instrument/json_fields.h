#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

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

} // namespace JsonFields
} // namespace veltoria
