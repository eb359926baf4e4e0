/*
 * Reads one typed member of a JSON object. Each reader gives nothing unless the value is exactly
 * the wanted kind. member does the object check and key lookup that the other readers build on.
 */
#include "kit/instrument/json_fields.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace veltoria::JsonFields {

const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found != object.end() ? &*found : nullptr;
}

std::optional<double> number(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    // is_number is true for integers too, so an integer member such as 3 reads as 3.0.
    const double result = value->get<double>();
    // A literal too large for a double parses as infinity; no setting can use that.
    if (!std::isfinite(result)) {
        return std::nullopt;
    }
    return result;
}

// Unsigned is tested first because is_number_integer is also true for unsigned values, and the
// parser stores non-negative integers as unsigned. Each branch checks int's range for its own
// type. A float such as 1.0 is neither kind and gives nothing.
std::optional<int> integer(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_number_unsigned()) {
        const auto raw = value->get<std::uint64_t>();
        if (raw > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return std::nullopt;
        }
        return static_cast<int>(raw);
    }
    if (value->is_number_integer()) {
        const auto raw = value->get<std::int64_t>();
        if (raw < std::numeric_limits<int>::min() || raw > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(raw);
    }
    return std::nullopt;
}

std::optional<bool> boolean(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::string> text(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

} // namespace veltoria::JsonFields
