#pragma once

#include "kit/instrument/instrument_json.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

namespace veltoria {

/// A vector of three reals in the board's frame, in whatever unit the caller uses (g for
/// accelerations, degrees per second for rates, plain numbers for directions).
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    /// The first three values; missing ones are 0 and values past the third are ignored.
    static Vec3 fromValues(std::span<const double> values);

    static constexpr Vec3 zero() { return {}; }

    constexpr double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    /// `*this` × `o`.
    constexpr Vec3 cross(const Vec3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    double length() const;
    /// This vector divided by its length; a vector of length 1e-9 or less comes back unchanged,
    /// so the zero vector stays zero.
    Vec3 normalized() const;

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    bool operator==(const Vec3&) const = default;

    /// {"x":…,"y":…,"z":…}.
    Json toJson() const;
    /// Nothing unless all three keys hold finite numbers. Pure; any thread.
    static std::optional<Vec3> fromJson(const Json& json);
};

} // namespace veltoria

template <> struct std::hash<veltoria::Vec3> {
    std::size_t operator()(const veltoria::Vec3& v) const noexcept;
};
