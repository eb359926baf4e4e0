/*
 * Builds the handpan from the user's preferences and moves those preferences between JSON, raw
 * bytes and the settings store. save encodes through toJson. load reads the stored bytes, decode
 * parses them without exceptions, and fromJson validates the nested settings before the five other
 * keys. Any failure on load falls back to the default preferences.
 */
#include "kit/instrument/instrument_prefs.h"

#include <algorithm>

namespace veltoria {
namespace {

Failure invalid(const char* key) {
    return Failure{std::string("The preference \"") + key + "\" is missing or of the wrong kind."};
}

} // namespace

HandpanInstrument InstrumentPrefs::instrument() const {
    // An unknown scale id falls back to the first built-in scale instead of failing.
    std::optional<HandpanScale> scale = HandpanScale::named(scaleID);
    // Stored preferences are outside input: a ding beyond the MIDI range would put every note
    // out of reach and its arithmetic out of bounds.
    return HandpanInstrument(scale ? std::move(*scale) : HandpanScale::all()[0],
                             std::clamp(dingMIDI, 0, 127), layout);
}

Json InstrumentPrefs::toJson() const {
    return Json{
        {"settings", settings.toJson()},           {"scaleID", scaleID}, {"dingMIDI", dingMIDI},
        {"layout", std::string(rawValue(layout))}, {"channel", channel}, {"gate", gate},
    };
}

Result<InstrumentPrefs> InstrumentPrefs::fromJson(const Json& json) {
    const Json* settingsJson = JsonFields::member(json, "settings");
    if (settingsJson == nullptr) {
        return invalid("settings");
    }
    // The nested settings error is passed on unchanged, since it already names its key.
    Result<ImpulseSettings> settings = ImpulseSettings::fromJson(*settingsJson);
    if (!settings) {
        return Failure{settings.error()};
    }
    InstrumentPrefs prefs;
    prefs.settings = *settings;
    const auto layoutOf = [](const Json& value) {
        const JsonFields::Field<std::string> raw = JsonFields::text(value);
        return raw ? HandpanLayouts::fromRaw(*raw) : std::nullopt;
    };
    // The settings key is read above, so this reader covers only the five remaining keys.
    JsonFields::Reader reader(json);
    reader.take("scaleID", JsonFields::text, prefs.scaleID)
        .take("dingMIDI", JsonFields::integer<int>, prefs.dingMIDI)
        .take("layout", layoutOf, prefs.layout)
        .take("channel", JsonFields::integer<int>, prefs.channel)
        .take("gate", JsonFields::number, prefs.gate);
    if (reader.failed() != nullptr) {
        return invalid(reader.failed());
    }
    return prefs;
}

Result<InstrumentPrefs> InstrumentPrefs::decode(std::span<const std::uint8_t> bytes) {
    // With exceptions off, malformed input yields a discarded value instead of throwing.
    const Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded()) {
        return Failure{"The stored preferences are not JSON."};
    }
    return fromJson(json);
}

void InstrumentPrefs::save(SettingsStore& store) const {
    std::string text;
    try {
        text = toJson().dump();
    } catch (const Json::exception&) {
        return; // a scale id that is not UTF-8: keep what is stored
    }
    // The compact JSON text is stored byte for byte under the versioned key.
    store.setData(std::string(key), std::vector<std::uint8_t>(text.begin(), text.end()));
}

InstrumentPrefs InstrumentPrefs::load(const SettingsStore& store) {
    const std::optional<std::vector<std::uint8_t>> data = store.dataValue(std::string(key));
    if (!data) {
        return InstrumentPrefs();
    }
    Result<InstrumentPrefs> prefs = decode(*data);
    // Bytes that fail to decode give the defaults but are left stored until the next save replaces
    // them.
    return prefs ? *prefs : InstrumentPrefs();
}

} // namespace veltoria
