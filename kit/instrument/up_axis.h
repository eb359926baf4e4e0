#pragma once

#include "kit/base/result.h"
#include "kit/instrument/instrument_json.h"
#include "kit/instrument/vec3.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace veltoria {

/// Which board direction the player treats as up: one of the six board axes, or any direction
/// kept as given (a pose taken from the sensor).
class UpAxis {
public:
    enum class Kind { custom, plusX, minusX, plusY, minusY, plusZ, minusZ };

    /// A fixed axis; `Kind::custom` gives the custom axis along the zero vector.
    constexpr UpAxis(Kind kind = Kind::plusZ) : kind_(kind) {}
    /// Any direction, stored as given (not necessarily of unit length).
    static constexpr UpAxis custom(Vec3 direction) {
        UpAxis axis(Kind::custom);
        axis.custom_ = direction;
        return axis;
    }
    static constexpr UpAxis plusX() { return UpAxis(Kind::plusX); }
    static constexpr UpAxis minusX() { return UpAxis(Kind::minusX); }
    static constexpr UpAxis plusY() { return UpAxis(Kind::plusY); }
    static constexpr UpAxis minusY() { return UpAxis(Kind::minusY); }
    static constexpr UpAxis plusZ() { return UpAxis(Kind::plusZ); }
    static constexpr UpAxis minusZ() { return UpAxis(Kind::minusZ); }

    /// The six fixed axes in the order the up-axis picker offers them: +Z, −Z, +X, −X, +Y, −Y.
    static const std::array<UpAxis, 6>& axes();

    Kind kind() const { return kind_; }
    /// The stored direction of a custom axis; the zero vector for the fixed ones.
    const Vec3& customDirection() const { return custom_; }

    /// "+X", "−X" … with U+2212 as the minus; "Set pose" for a custom axis.
    std::string title() const;
    /// The up direction as a unit vector (a custom axis normalised).
    Vec3 vector() const;
    /// The board direction that counts as north for this up axis, at right angles to `vector`.
    Vec3 forward() const;

    /// {"plusZ":{}} for a fixed axis, {"custom":{"_0":{"x":…,"y":…,"z":…}}} for a custom one.
    Json toJson() const;
    /// Fails unless exactly one of the seven case names is a key (others are ignored), its value
    /// is an object, and a custom axis holds a well-formed vector under "_0". Pure; any thread.
    static Result<UpAxis> fromJson(const Json& json);

    bool operator==(const UpAxis&) const = default;

private:
    Kind kind_;
    Vec3 custom_; // zero unless custom, so that equality compares what matters
};

} // namespace veltoria

template <> struct std::hash<veltoria::UpAxis> {
    std::size_t operator()(const veltoria::UpAxis& axis) const noexcept;
};
