#pragma once

#include "kit/base/result.h"
#include "kit/link/device_config.h"
#include "kit/sound/uuid.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace veltoria {

/// A named sound kept on the computer, and its JSON form: the one form of the store files,
/// exported preset files and the configuration text editor. A plain value; any thread.
struct Preset {
    /// A preset text that is well-formed JSON but not an acceptable preset.
    struct PresetError {
        enum class Kind { unsupportedVersion, outOfRange, unknownParameter, notAPreset };

        Kind kind = Kind::notAPreset;
        std::string key;     ///< the parameter key, for outOfRange and unknownParameter
        long long value = 0; ///< the version read, or the value out of range

        static PresetError unsupportedVersion(long long version);
        static PresetError outOfRange(std::string key, long long value);
        static PresetError unknownParameter(std::string key);
        static PresetError notAPreset();

        /// The text the user reads, such as "Value 7 for strike_directions is out of range.".
        std::string description() const;

        bool operator==(const PresetError&) const = default;
    };

    static constexpr std::string_view format = "velto-preset";
    static constexpr int formatVersion = 1;

    Uuid id;
    std::string name;
    DeviceConfig config;

    /// The JSON object of the preset, with all 41 parameter values.
    nlohmann::json toJson() const;

    /// The preset a JSON object describes. Fails with a `PresetError` text, or with a text naming
    /// the member that is missing or of the wrong type. A missing or malformed id gives a fresh
    /// random one; members the form does not know are ignored.
    static Result<Preset> fromJson(const nlohmann::json& object);

    /// The preset as pretty-printed UTF-8 JSON with sorted keys, ending in a newline. Fails only
    /// when the name is not valid UTF-8.
    Result<std::string> jsonData() const;

    /// The preset in `bytes`, which must hold one JSON object; fails with a text saying where the
    /// JSON is broken, or as `fromJson` does.
    static Result<Preset> decode(std::string_view bytes);

    /// The preset in a text the user edited, decoded as `decode` does, with the texts the
    /// configuration editor shows: a `PresetError`'s own description, else "Not valid JSON: "
    /// followed by what is wrong (where the JSON breaks, or which member is missing or of the
    /// wrong type).
    static Result<Preset> fromEditedText(std::string_view text);

    bool operator==(const Preset&) const = default;
};

/// Pretty-printed UTF-8 JSON text with sorted keys, ending in a newline, as every preset file is
/// written; fails only when a text in `value` is not valid UTF-8.
Result<std::string> presetFileText(const nlohmann::json& value);

/// The JSON value in `bytes`, or a text saying where it is broken.
Result<nlohmann::json> parsePresetFileText(std::string_view bytes);

} // namespace veltoria
