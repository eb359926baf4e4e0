#include "kit/sound/preset.h"

#include "kit/base/expected.h"
#include "kit/base/format.h"
#include "kit/base/json_fields.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace veltoria {

namespace {

using json = nlohmann::json;
using PresetError = Preset::PresetError;

std::string inQuotes(std::string_view key) {
    std::string text = "\"";
    text += key;
    text += '"';
    return text;
}

// An integer the way the form takes it: a JSON integer within signed 64 bits, or a number
// written otherwise whose value is whole and within them, as other programs write 3 as 3.0. true
// is not 1 and 3.7 is not 3. `what` names the value in the texts.
Result<long long> readInteger(const json& value, const std::string& what) {
    const JsonFields::Field<long long> number =
        JsonFields::integer<long long, JsonFields::Reals::wholeAccepted>(value);
    if (number) {
        return *number;
    }
    if (number.failure() == JsonFields::Fault::outOfRange) {
        // Only from above: the library reads an integer below -2^63 as a real.
        return Failure{what + " is too large."};
    }
    return Failure{what + " must be an integer."};
}

// A required member of the preset object, or the text saying it is missing.
Result<const json*> member(const json& object, std::string_view key) {
    const json* found = JsonFields::member(object, key);
    if (found == nullptr) {
        return Failure{inQuotes(key) + " is missing."};
    }
    return found;
}

Result<std::string> readName(const json& object) {
    const JsonFields::Field<std::string> name = JsonFields::field(object, "name", JsonFields::text);
    if (name) {
        return *name;
    }
    if (name.failure() == JsonFields::Fault::missing) {
        return Failure{"\"name\" is missing."};
    }
    return Failure{"\"name\" must be a string of text."};
}

// The "values" member as key and value pairs: the whole object is read before any key is looked
// up, so a value of the wrong type is reported before an unknown key.
Result<std::vector<std::pair<std::string, long long>>> readValues(const json& object) {
    const Result<const json*> values = member(object, "values");
    if (!values) {
        return Failure{values.error()};
    }
    if (!(*values)->is_object()) {
        return Failure{"\"values\" must be an object of parameter values."};
    }
    std::vector<std::pair<std::string, long long>> pairs;
    pairs.reserve((*values)->size());
    for (const auto& [key, value] : (*values)->items()) {
        const Result<long long> number = readInteger(value, "The value of " + inQuotes(key));
        if (!number) {
            return Failure{number.error()};
        }
        pairs.emplace_back(key, *number);
    }
    return pairs;
}

// Why a preset object was refused: one of the preset errors, or JSON of the wrong shape (a
// member missing or of the wrong type), which the configuration text editor words apart.
struct Refusal {
    std::string text;
    bool presetError = false;

    std::string errorDescription() const { return text; }
};
using Decoded = Expected<Preset, Refusal>;

Refusal refusal(const PresetError& error) {
    return {error.description(), true};
}

Refusal shape(const std::string& text) {
    return {text, false};
}

Expected<DeviceConfig, Refusal>
configFrom(const std::vector<std::pair<std::string, long long>>& pairs) {
    DeviceConfig config;
    for (const auto& [key, value] : pairs) {
        const std::optional<VeltoParam> param = VeltoParams::fromKey(key);
        if (!param) {
            return refusal(PresetError::unknownParameter(key));
        }
        // Compared as 64-bit values so the text names the number exactly as it was written.
        const ParamRange allowed = range(*param);
        if (value < allowed.low || value > allowed.high) {
            return refusal(PresetError::outOfRange(key, value));
        }
        config.set(*param, static_cast<int>(value)); // rounds an odd strike_directions up
    }
    return config;
}

Uuid readID(const json& object) {
    if (const JsonFields::Field<std::string> text =
            JsonFields::field(object, "id", JsonFields::text)) {
        if (const std::optional<Uuid> id = Uuid::parse(*text)) {
            return *id;
        }
    }
    return Uuid::random();
}

// Where a parse error stands, counted as the editor shows it: lines and columns from 1.
std::string positionOf(std::string_view bytes, std::size_t byte) {
    const std::size_t end = std::min(byte == 0 ? 0 : byte - 1, bytes.size());
    const std::string_view before = bytes.substr(0, end);
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = end - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + formatInteger(line) + ", column " +
           formatInteger(static_cast<long long>(column));
}

Decoded decodeObject(const json& object) {
    if (!object.is_object()) {
        return refusal(PresetError::notAPreset());
    }
    const JsonFields::Field<std::string> format =
        JsonFields::field(object, "format", JsonFields::text);
    if (!format || *format != Preset::format) {
        return refusal(PresetError::notAPreset());
    }
    const Result<const json*> versionMember = member(object, "version");
    if (!versionMember) {
        return shape(versionMember.error());
    }
    const Result<long long> version = readInteger(**versionMember, "\"version\"");
    if (!version) {
        return shape(version.error());
    }
    if (*version != Preset::formatVersion) {
        return refusal(PresetError::unsupportedVersion(*version));
    }
    Uuid id = readID(object);
    Result<std::string> presetName = readName(object);
    if (!presetName) {
        return shape(presetName.error());
    }
    const auto values = readValues(object);
    if (!values) {
        return shape(values.error());
    }
    Expected<DeviceConfig, Refusal> config = configFrom(*values);
    if (!config) {
        return config.failure();
    }
    return Preset{id, std::move(*presetName), *config};
}

} // namespace

PresetError PresetError::unsupportedVersion(long long version) {
    return {Kind::unsupportedVersion, {}, version};
}

PresetError PresetError::outOfRange(std::string key, long long value) {
    return {Kind::outOfRange, std::move(key), value};
}

PresetError PresetError::unknownParameter(std::string key) {
    return {Kind::unknownParameter, std::move(key), 0};
}

PresetError PresetError::notAPreset() {
    return {Kind::notAPreset, {}, 0};
}

std::string PresetError::description() const {
    switch (kind) {
    case Kind::unsupportedVersion:
        return "Unsupported preset version " + formatInteger(value) + ".";
    case Kind::outOfRange:
        return "Value " + formatInteger(value) + " for " + key + " is out of range.";
    case Kind::unknownParameter:
        return "Unknown parameter " + key + ".";
    case Kind::notAPreset:
        break;
    }
    return "Not a Veltoria preset file.";
}

json Preset::toJson() const {
    json values = json::object();
    for (VeltoParam p : VeltoParams::allCases) {
        values[std::string(key(p))] = config[p];
    }
    return json{
        {"format", format},      {"version", formatVersion},
        {"protocol_version", 1}, {"id", id.text()},
        {"name", name},          {"values", std::move(values)},
    };
}

Result<Preset> Preset::fromJson(const json& object) {
    Decoded decoded = decodeObject(object);
    if (!decoded) {
        return Failure{decoded.failure().text};
    }
    return std::move(*decoded);
}

Result<std::string> Preset::jsonData() const {
    return presetFileText(toJson());
}

Result<Preset> Preset::decode(std::string_view bytes) {
    Result<json> parsed = parsePresetFileText(bytes);
    if (!parsed) {
        return Failure{parsed.error()};
    }
    return fromJson(*parsed);
}

Result<Preset> Preset::fromEditedText(std::string_view text) {
    json parsed;
    try {
        parsed = json::parse(text);
    } catch (const json::parse_error& error) {
        return Failure{"Not valid JSON: the text breaks off or is malformed at " +
                       positionOf(text, error.byte) + "."};
    } catch (const json::exception&) {
        return Failure{"Not valid JSON: the text is malformed."};
    }
    Decoded decoded = decodeObject(parsed);
    if (decoded) {
        return std::move(*decoded);
    }
    if (decoded.failure().presetError) {
        return Failure{decoded.failure().text};
    }
    return Failure{"Not valid JSON: " + decoded.failure().text};
}

Result<std::string> presetFileText(const json& value) {
    try {
        // Keys come out sorted because the library keeps objects in key order.
        return value.dump(2) + "\n";
    } catch (const json::exception&) {
        return Failure{"A preset name is not valid UTF-8 text."};
    }
}

Result<json> parsePresetFileText(std::string_view bytes) {
    try {
        return json::parse(bytes);
    } catch (const json::parse_error& error) {
        return Failure{"This is not valid JSON (" + positionOf(bytes, error.byte) + ")."};
    } catch (const json::exception&) {
        return Failure{"This is not valid JSON."};
    }
}

} // namespace veltoria
