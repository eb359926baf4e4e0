#include "kit/instrument/instrument_prefs.h"

#include <algorithm>

namespace veltoria {
namespace {

Failure invalid(const char* key) {
    return Failure{std::string("The preference \"") + key + "\" is missing or of the wrong kind."};
}

} // namespace

HandpanInstrument InstrumentPrefs::instrument() const {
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
    Result<ImpulseSettings> settings = ImpulseSettings::fromJson(*settingsJson);
    if (!settings) {
        return Failure{settings.error()};
    }
    InstrumentPrefs prefs;
    prefs.settings = *settings;
    const std::optional<std::string> scaleID = JsonFields::text(json, "scaleID");
    if (!scaleID) {
        return invalid("scaleID");
    }
    const std::optional<int> dingMIDI = JsonFields::integer(json, "dingMIDI");
    if (!dingMIDI) {
        return invalid("dingMIDI");
    }
    const std::optional<std::string> layoutText = JsonFields::text(json, "layout");
    const std::optional<HandpanLayout> layout =
        layoutText ? HandpanLayouts::fromRaw(*layoutText) : std::nullopt;
    if (!layout) {
        return invalid("layout");
    }
    const std::optional<int> channel = JsonFields::integer(json, "channel");
    if (!channel) {
        return invalid("channel");
    }
    const std::optional<double> gate = JsonFields::number(json, "gate");
    if (!gate) {
        return invalid("gate");
    }
    prefs.scaleID = *scaleID;
    prefs.dingMIDI = *dingMIDI;
    prefs.layout = *layout;
    prefs.channel = *channel;
    prefs.gate = *gate;
    return prefs;
}

Result<InstrumentPrefs> InstrumentPrefs::decode(std::span<const std::uint8_t> bytes) {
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
    store.setData(std::string(key), std::vector<std::uint8_t>(text.begin(), text.end()));
}

InstrumentPrefs InstrumentPrefs::load(const SettingsStore& store) {
    const std::optional<std::vector<std::uint8_t>> data = store.dataValue(std::string(key));
    if (!data) {
        return InstrumentPrefs();
    }
    Result<InstrumentPrefs> prefs = decode(*data);
    return prefs ? *prefs : InstrumentPrefs();
}

} // namespace veltoria
