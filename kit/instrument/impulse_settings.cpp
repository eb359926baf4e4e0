/*
 * Converts detection settings to and from JSON. The eleven real fields are read in one loop over a
 * table of key and member pointer. The integer, Boolean and mounting fields are read through
 * chained reader calls, and the up axis is read last through its own parser. A key that the reader
 * reports as failed becomes the error message.
 */
#include "kit/instrument/impulse_settings.h"

#include <array>
#include <string>

namespace veltoria {
namespace {

// Pairs a JSON key with the double member it fills, so that one loop reads every real.
struct RealField {
    const char* key;
    double ImpulseSettings::*member;
};

// These eleven reals plus the five fields read separately make the sixteen keys that toJson
// writes.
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
    // Parsing starts from the defaults, so the reader writes only over fields it finds.
    ImpulseSettings settings;
    JsonFields::Reader reader(json);
    for (const RealField& field : realFields) {
        reader.take(field.key, JsonFields::number, settings.*field.member);
    }
    // A string that names no mounting gives nothing, just like a value that is not text.
    const auto mountingOf = [](const Json& value) {
        const JsonFields::Field<std::string> raw = JsonFields::text(value);
        return raw ? Mountings::fromRaw(*raw) : std::nullopt;
    };
    reader.take("minVelocity", JsonFields::integer<int>, settings.minVelocity)
        .take("northOffset", JsonFields::integer<int>, settings.northOffset)
        .take("tapAssist", JsonFields::boolean, settings.tapAssist)
        .take("mounting", mountingOf, settings.mounting);
    // The reader's fields are checked before up, so their error takes precedence.
    if (reader.failed() != nullptr) {
        return invalid(reader.failed());
    }
    const Json* upJson = JsonFields::member(json, "up");
    if (upJson == nullptr) {
        return invalid("up");
    }
    Result<UpAxis> up = UpAxis::fromJson(*upJson);
    if (!up) {
        // The up axis's own message is kept, so the error says why the object is invalid.
        return Failure{"The setting \"up\" is invalid: " + up.error()};
    }
    settings.up = *up;
    return settings;
}

} // namespace veltoria
