/*
 * Implements the out-of-line parts of Vec3: building a vector from up to three values, length and
 * normalisation with a guard near zero, conversion to and from a JSON object keyed x, y and z, and
 * a hash that agrees with its equality.
 */
#include "kit/instrument/vec3.h"

#include <cmath>

namespace veltoria {

Vec3 Vec3::fromValues(std::span<const double> values) {
    Vec3 v;
    if (!values.empty()) {
        v.x = values[0];
    }
    if (values.size() > 1) {
        v.y = values[1];
    }
    if (values.size() > 2) {
        v.z = values[2];
    }
    return v;
}

double Vec3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

Vec3 Vec3::normalized() const {
    const double l = length();
    // Dividing by a length this small would give huge or NaN components; returning the vector
    // unchanged keeps the zero vector zero.
    if (l <= 1e-9) {
        return *this;
    }
    return {x / l, y / l, z / l};
}

Json Vec3::toJson() const {
    return Json{{"x", x}, {"y", y}, {"z", z}};
}

std::optional<Vec3> Vec3::fromJson(const Json& json) {
    const auto vx = JsonFields::field(json, "x", JsonFields::number);
    const auto vy = JsonFields::field(json, "y", JsonFields::number);
    const auto vz = JsonFields::field(json, "z", JsonFields::number);
    if (!vx || !vy || !vz) {
        return std::nullopt;
    }
    return Vec3{*vx, *vy, *vz};
}

} // namespace veltoria

std::size_t std::hash<veltoria::Vec3>::operator()(const veltoria::Vec3& v) const noexcept {
    // std::hash<double> gives 0.0 and -0.0 the same hash, as equality demands.
    const std::hash<double> h;
    std::size_t seed = h(v.x);
    for (const double c : {v.y, v.z}) {
        // Each further component is mixed into the seed along with the seed's own shifted bits, so
        // swapping components usually changes the hash.
        seed ^= h(c) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
