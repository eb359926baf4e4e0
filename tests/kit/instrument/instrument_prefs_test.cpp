/*
 * Checks that InstrumentPrefs round-trips through a JSON entry stored under one settings-store
 * key, and that any entry it cannot read in full loads as the complete defaults. Tests build JSON
 * from an edited set of preferences, damage one key at a time, and check both decode and load.
 * Unreadable stored values stay in place until the next save overwrites them. Further tests cover
 * key order and unknown keys, how preferences build an instrument, and a scale id that save
 * refuses to write.
 */
#include "kit/instrument/instrument_prefs.h"
#include "tests/support/memory_settings_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns the raw bytes of the text, the form in which an entry is stored and decoded.
Bytes bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Differs from the defaults in every top-level field and in several settings, so a load that fell
// back to defaults, even in part, would compare unequal.
InstrumentPrefs edited() {
    InstrumentPrefs prefs;
    prefs.settings.accelThreshold = 0.75;
    prefs.settings.minVelocity = 30;
    prefs.settings.tapAssist = false;
    prefs.settings.mounting = Mounting::hanging;
    prefs.settings.up = UpAxis::custom({0, 0.2, 0.98});
    prefs.settings.northOffset = -1;
    prefs.scaleID = "equinox";
    prefs.dingMIDI = 48;
    prefs.layout = HandpanLayout::alternating;
    prefs.channel = 9;
    prefs.gate = 1.25;
    return prefs;
}

TEST(InstrumentPrefs, DefaultsAndTheirCompactJson) {
    const InstrumentPrefs prefs;
    EXPECT_EQ(prefs.scaleID, "kurd");
    EXPECT_EQ(prefs.dingMIDI, 50);
    EXPECT_EQ(prefs.layout, HandpanLayout::clockwise);
    EXPECT_EQ(prefs.channel, 0);
    EXPECT_EQ(prefs.gate, 0.4);
    EXPECT_EQ(prefs.settings, ImpulseSettings());

    // dump() without an indent writes compact JSON with no spaces. The members come out in the
    // order scaleID, dingMIDI, layout, channel, gate, and an up axis with no vector is an object
    // keyed by its case name with an empty body.
    const std::string text = prefs.toJson().dump();
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_NE(text.find(R"("scaleID":"kurd","dingMIDI":50,"layout":"clockwise","channel":0,)"
                        R"("gate":0.4)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("up":{"plusZ":{}})"), std::string::npos) << text;
}

TEST(InstrumentPrefs, SavedPreferencesLoadBackEqual) {
    test::MemorySettingsStore store;
    // An empty store loads the defaults.
    EXPECT_EQ(InstrumentPrefs::load(store), InstrumentPrefs());
    edited().save(store);
    EXPECT_EQ(InstrumentPrefs::load(store), edited());
    // Only the one key is written.
    EXPECT_EQ(store.values.size(), 1u);
    EXPECT_TRUE(store.values.contains("instrumentPrefs.v1"));
}

// Each entry is the JSON of the edited preferences with one change; every one must load as the
// complete defaults, never as a mixture.
TEST(InstrumentPrefs, AnyMissingOrMistypedKeyLoadsTheCompleteDefaults) {
    const Json good = edited().toJson();
    std::vector<std::pair<std::string, Json>> cases;
    // First each top-level key is removed in turn. The later cases cover wrong JSON types, enum
    // strings matched case-sensitively, numbers that are fractional or outside int, and broken
    // nested settings.
    for (const char* key : {"settings", "scaleID", "dingMIDI", "layout", "channel", "gate"}) {
        Json missing = good;
        missing.erase(key);
        cases.emplace_back(std::string("without ") + key, missing);
    }
    const auto with = [&](const char* name, auto change) {
        Json json = good;
        change(json);
        cases.emplace_back(name, json);
    };
    with("layout unknown", [](Json& j) { j["layout"] = "spiral"; });
    with("layout capitalised", [](Json& j) { j["layout"] = "Clockwise"; });
    with("ding as text", [](Json& j) { j["dingMIDI"] = "50"; });
    with("ding as a fraction", [](Json& j) { j["dingMIDI"] = 50.5; });
    with("ding beyond int", [](Json& j) { j["dingMIDI"] = 4294967296LL; });
    with("channel as Boolean", [](Json& j) { j["channel"] = true; });
    with("gate as text", [](Json& j) { j["gate"] = "0.4"; });
    with("gate null", [](Json& j) { j["gate"] = nullptr; });
    with("scale id as number", [](Json& j) { j["scaleID"] = 4; });
    with("settings without debounce", [](Json& j) { j["settings"].erase("debounce"); });
    with("threshold as text", [](Json& j) { j["settings"]["accelThreshold"] = "0.6"; });
    with("tap assist as number", [](Json& j) { j["settings"]["tapAssist"] = 1; });
    with("velocity as fraction", [](Json& j) { j["settings"]["minVelocity"] = 24.5; });
    with("mounting unknown", [](Json& j) { j["settings"]["mounting"] = "Stick"; });
    with("up with two axes",
         [](Json& j) { j["settings"]["up"] = Json::parse(R"({"plusX":{},"plusY":{}})"); });
    with("custom up without z",
         [](Json& j) { j["settings"]["up"] = Json::parse(R"({"custom":{"_0":{"x":1,"y":0}}})"); });
    with("settings an array", [](Json& j) { j["settings"] = Json::array(); });
    with("whole entry an array", [](Json& j) { j = Json::array({j}); });

    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        test::MemorySettingsStore store;
        store.setData("instrumentPrefs.v1", bytes(json.dump()));
        // Decode rejects the bytes, and load returns plain defaults rather than the edited values
        // it could have read.
        EXPECT_FALSE(InstrumentPrefs::decode(bytes(json.dump())).ok());
        EXPECT_EQ(InstrumentPrefs::load(store), InstrumentPrefs());
    }
}

TEST(InstrumentPrefs, UnreadableEntriesLoadTheDefaultsAndStayUntilTheNextSave) {
    const struct {
        const char* name;
        test::MemorySettingsStore::Value value;
    } cases[] = {
        {"not JSON", bytes("{\"settings\":")},
        {"empty", Bytes{}},
        {"a huge number", bytes(R"({"gate":1e999})")},
        {"stored as text", std::string(R"({"scaleID":"kurd"})")},
        {"stored as Boolean", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemorySettingsStore store;
        // Load neither repairs nor removes the value, which is still unchanged afterwards; only
        // save replaces it. 1e999 overflows a double, while text or a Boolean is the wrong stored
        // type.
        store.values["instrumentPrefs.v1"] = c.value;
        EXPECT_EQ(InstrumentPrefs::load(store), InstrumentPrefs());
        EXPECT_EQ(store.values["instrumentPrefs.v1"], c.value);
        edited().save(store);
        EXPECT_EQ(InstrumentPrefs::load(store), edited());
    }
}

TEST(InstrumentPrefs, ExtraKeysAndAnyKeyOrderAreAccepted) {
    const std::string text =
        R"({"gate":0.5,"channel":2,"layout":"alternating","future":[1,2],"dingMIDI":45,)"
        R"("scaleID":"hijaz","settings":)" +
        ImpulseSettings().toJson().dump() + "}";
    // The unknown key future is skipped, and the keys are accepted in any order.
    const Result<InstrumentPrefs> prefs = InstrumentPrefs::decode(bytes(text));
    ASSERT_TRUE(prefs.ok()) << prefs.error();
    EXPECT_EQ(prefs->scaleID, "hijaz");
    EXPECT_EQ(prefs->dingMIDI, 45);
    EXPECT_EQ(prefs->layout, HandpanLayout::alternating);
    EXPECT_EQ(prefs->channel, 2);
    EXPECT_EQ(prefs->gate, 0.5);
}

TEST(InstrumentPrefs, InstrumentFallsBackToTheFirstScaleAndHoldsTheDingToMidi) {
    const struct {
        const char* scaleID;
        int ding;
        const char* scale;
        // An unknown scale id builds kurd. The ding is clamped to 0–127, so −40 gives 0 and both
        // 2147483647 and 128 give 127, while the layout passes through unchanged.
        int builtDing;
    } cases[] = {{"pygmy", 47, "pygmy", 47},
                 {"no-such-scale", 50, "kurd", 50},
                 {"kurd", -40, "kurd", 0},
                 {"kurd", 2147483647, "kurd", 127},
                 {"la-sirena", 128, "la-sirena", 127}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scaleID);
        InstrumentPrefs prefs;
        prefs.scaleID = c.scaleID;
        prefs.dingMIDI = c.ding;
        prefs.layout = HandpanLayout::alternating;
        const HandpanInstrument instrument = prefs.instrument();
        EXPECT_EQ(instrument.scale().id(), c.scale);
        EXPECT_EQ(instrument.dingMIDI(), c.builtDing);
        EXPECT_EQ(instrument.layout(), HandpanLayout::alternating);
        // Every note can be computed and named.
        EXPECT_FALSE(instrument.note(3, HandpanRing::second).name().empty());
    }
}

TEST(InstrumentPrefs, AScaleIdThatIsNotUtf8IsNotSaved) {
    test::MemorySettingsStore store;
    edited().save(store);
    InstrumentPrefs broken = edited();
    broken.scaleID = "\xFF\xFE";
    // Save writes nothing for a scale id that is not UTF-8, so the earlier edited entry still
    // loads.
    broken.save(store);
    EXPECT_EQ(InstrumentPrefs::load(store), edited());
}

} // namespace
} // namespace veltoria
