/*
 * Implements UpAxis's titles, unit vectors, a forward direction perpendicular to up, and its JSON
 * form. caseNames is indexed by the Kind's integer value, so its order must follow the enum.
 * toJson writes a single-key object named by the case, with the custom vector under "_0", and
 * fromJson reads that form back.
 */
#include "kit/instrument/up_axis.h"

#include <cmath>
#include <string_view>

namespace veltoria {
namespace {

struct CaseName {
    UpAxis::Kind kind;
    const char* key;
    const char* title;
};

// Titles use U+2212 MINUS SIGN, never a hyphen.
constexpr std::array<CaseName, 7> caseNames = {{
    {UpAxis::Kind::custom, "custom", "Set pose"},
    {UpAxis::Kind::plusX, "plusX", "+X"},
    {UpAxis::Kind::minusX, "minusX", "\u2212X"},
    {UpAxis::Kind::plusY, "plusY", "+Y"},
    {UpAxis::Kind::minusY, "minusY", "\u2212Y"},
    {UpAxis::Kind::plusZ, "plusZ", "+Z"},
    {UpAxis::Kind::minusZ, "minusZ", "\u2212Z"},
}};

// Indexes directly, which relies on caseNames listing the kinds in enum order.
const CaseName& caseName(UpAxis::Kind kind) {
    return caseNames[static_cast<std::size_t>(kind)];
}

// The reference direction that `forward` makes perpendicular to the up vector.
Vec3 reference(const UpAxis& axis, const Vec3& u) {
    // Each fixed axis picks a board axis perpendicular to itself, so the projection in forward
    // keeps a nonzero length.
    switch (axis.kind()) {
    case UpAxis::Kind::plusX:
    case UpAxis::Kind::minusX:
        return {0, 1, 0};
    case UpAxis::Kind::plusY:
    case UpAxis::Kind::minusY:
        return {0, 0, 1};
    case UpAxis::Kind::plusZ:
    case UpAxis::Kind::minusZ:
        return {1, 0, 0};
    case UpAxis::Kind::custom:
        break;
    }
    // The board axis along which u is smallest: ties choose Y over Z, then the candidate over X.
    const Vec3 c = std::abs(u.y) > std::abs(u.z) ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    // For u = (0.9, 0.1, 0.4), |y| 0.1 is not above |z| 0.4, so c is Y. |u·Y| = 0.1 is not above
    // |x| = 0.9, so Y is returned.
    return std::abs(u.dot(c)) > std::abs(u.x) ? Vec3{1, 0, 0} : c;
}

} // namespace

const std::array<UpAxis, 6>& UpAxis::axes() {
    static const std::array<UpAxis, 6> list = {plusZ(),  minusZ(), plusX(),
                                               minusX(), plusY(),  minusY()};
    return list;
}

std::string UpAxis::title() const {
    return caseName(kind_).title;
}

Vec3 UpAxis::vector() const {
    switch (kind_) {
    case Kind::plusX:
        return {1, 0, 0};
    case Kind::minusX:
        return {-1, 0, 0};
    case Kind::plusY:
        return {0, 1, 0};
    case Kind::minusY:
        return {0, -1, 0};
    case Kind::plusZ:
        return {0, 0, 1};
    case Kind::minusZ:
        return {0, 0, -1};
    case Kind::custom:
        break;
    }
    // A custom direction is normalized on each call rather than when stored.
    return custom_.normalized();
}

Vec3 UpAxis::forward() const {
    const Vec3 u = vector();
    const Vec3 r = reference(*this, u);
    // One Gram–Schmidt step: removes r's part along u, then normalizes. For up +Z with r = X, r·u
    // is 0 and forward is (1, 0, 0).
    return (r - u * r.dot(u)).normalized();
}

Json UpAxis::toJson() const {
    Json payload = Json::object();
    if (kind_ == Kind::custom) {
        payload["_0"] = custom_.toJson();
    }
    return Json{{caseName(kind_).key, payload}};
}

// Counts how many case keys are present, so zero or several known keys fail while unknown keys are
// ignored. Fixed axes also need an object payload, matching toJson's empty object.
Result<UpAxis> UpAxis::fromJson(const Json& json) {
    const CaseName* found = nullptr;
    int count = 0;
    for (const CaseName& name : caseNames) {
        if (JsonFields::member(json, name.key) != nullptr) {
            found = &name;
            ++count;
        }
    }
    if (count != 1) {
        return Failure{"Invalid number of keys found, expected one."};
    }
    const Json& payload = *JsonFields::member(json, found->key);
    if (!payload.is_object()) {
        return Failure{std::string("The up axis \"") + found->key + "\" is not an object."};
    }
    if (found->kind != Kind::custom) {
        return UpAxis(found->kind);
    }
    const Json* direction = JsonFields::member(payload, "_0");
    const std::optional<Vec3> v = direction != nullptr ? Vec3::fromJson(*direction) : std::nullopt;
    if (!v) {
        return Failure{"The custom up axis holds no valid vector."};
    }
    return custom(*v);
}

} // namespace veltoria

std::size_t std::hash<veltoria::UpAxis>::operator()(const veltoria::UpAxis& axis) const noexcept {
    // Adds the kind to customDirection's hash.
    return std::hash<veltoria::Vec3>()(axis.customDirection()) * 31 +
           static_cast<std::size_t>(axis.kind());
}
