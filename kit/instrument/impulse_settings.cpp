#include "kit/instrument/impulse_settings.h"

#include <array>
#include <string>

namespace veltoria {
namespace {

struct RealField {
    const char* key;
    double ImpulseSettings::*member;
};

constexpr std::array<RealField, 11> realFields = {{
    {"accelThreshold", &ImpulseSettings::accelThreshold},
    {"swingThreshold", &ImpulseSettings::swingThreshold},
    {"fullVelocityRatio", &ImpulseSettings::fullVelocityRatio},
    {"debounce", &ImpulseSettings::debounce},
    {"refractory", &ImpulseSettings::refractory},
    {"rearmRatio", &ImpulseSettings::rearmRatio},
    {"verticalRejection", &ImpulseSettings::verticalRejection},
    {"gravityTimeConstant", &ImpulseSettings::gravityTimeConstant},
    {"ring2Tilt", &ImpulseSettings::ring2Tilt},
    {"dingTilt", &ImpulseSettings::dingTilt},
    {"rollDeadband", &ImpulseSettings::rollDeadband},
}};

Failure invalid(const char* key) {
    return Failure{std::string("The setting \"") + key + "\" is missing or of the wrong kind."};
}

} // namespace

Json ImpulseSettings::toJson() const {
    // Written in the order of the fields.
    return Json{
        {"accelThreshold", accelThreshold},
        {"swingThreshold", swingThreshold},
        {"fullVelocityRatio", fullVelocityRatio},
        {"minVelocity", minVelocity},
        {"debounce", debounce},
        {"refractory", refractory},
        {"rearmRatio", rearmRatio},
        {"verticalRejection", verticalRejection},
        {"gravityTimeConstant", gravityTimeConstant},
        {"ring2Tilt", ring2Tilt},
        {"dingTilt", dingTilt},
        {"rollDeadband", rollDeadband},
        {"tapAssist", tapAssist},
        {"mounting", std::string(rawValue(mounting))},
        {"up", up.toJson()},
        {"northOffset", northOffset},
    };
}

Result<ImpulseSettings> ImpulseSettings::fromJson(const Json& json) {
    ImpulseSettings settings;
    for (const RealField& field : realFields) {
        const std::optional<double> value = JsonFields::number(json, field.key);
        if (!value) {
            return invalid(field.key);
        }
        settings.*field.member = *value;
    }
    const std::optional<int> minVelocity = JsonFields::integer(json, "minVelocity");
    if (!minVelocity) {
        return invalid("minVelocity");
    }
    const std::optional<int> northOffset = JsonFields::integer(json, "northOffset");
    if (!northOffset) {
        return invalid("northOffset");
    }
    const std::optional<bool> tapAssist = JsonFields::boolean(json, "tapAssist");
    if (!tapAssist) {
        return invalid("tapAssist");
    }
    const std::optional<std::string> mountingText = JsonFields::text(json, "mounting");
    const std::optional<Mounting> mounting =
        mountingText ? Mountings::fromRaw(*mountingText) : std::nullopt;
    if (!mounting) {
        return invalid("mounting");
    }
    const Json* upJson = JsonFields::member(json, "up");
    if (upJson == nullptr) {
        return invalid("up");
    }
    Result<UpAxis> up = UpAxis::fromJson(*upJson);
    if (!up) {
        return Failure{"The setting \"up\" is invalid: " + up.error()};
    }
    settings.minVelocity = *minVelocity;
    settings.northOffset = *northOffset;
    settings.tapAssist = *tapAssist;
    settings.mounting = *mounting;
    settings.up = *up;
    return settings;
}

} // namespace veltoria
