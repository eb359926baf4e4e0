/*
 * Checks the ten built-in sounds and what each one asks of the instrument: which config pages its
 * values use, whether it needs config pages or strikes, the lowest firmware it needs, and whether
 * it plays without motion. Helpers find a sound by id and build a config with one value changed.
 * Each table row runs under SCOPED_TRACE, so a failure names its row. The last test passes each
 * sound, with a Hello reply built from capability bits and a board variant, to updateNote and
 * checks the message it gives.
 */
#include "kit/link/velto_protocol.h"
#include "kit/sound/built_in_preset.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace veltoria {
namespace {

using P = VeltoParam;

// Returns a reference into the vector that all() returns by reference. An unknown id throws
// std::out_of_range carrying the id, which fails the test that asked for it.
const BuiltInPreset& builtIn(const std::string& id) {
    for (const BuiltInPreset& b : BuiltInPreset::all()) {
        if (b.id == id) {
            return b;
        }
    }
    throw std::out_of_range(id);
}

// Sets one value on a default-constructed config, so each case below differs in that value alone.
DeviceConfig defaultsWith(P param, int value) {
    DeviceConfig config;
    config.set(param, value);
    return config;
}

// Rows must follow the order of all(). In this table, each sound using page 2 needs strikes and
// 0.5.0, and one using page 1 but not page 2 needs 0.4.0. "default" uses no page and needs
// nothing.
TEST(BuiltInPreset, TheTenSoundsKeepTheirOrderAndDerivedNeeds) {
    const struct {
        const char* id;
        std::set<int> usedPages;
        bool needsConfigPages;
        bool needsStrikes;
        std::optional<std::string> minimumFirmware;
        bool playsWithoutMotion;
    } table[] = {
        {"tilt-melody", {0, 1, 2}, true, true, "0.5.0", false},
        {"strum-chords", {0, 1, 2}, true, true, "0.5.0", false},
        {"minor-bass", {0, 1, 2}, true, true, "0.5.0", false},
        {"drum-strikes", {0, 1, 2}, true, true, "0.5.0", false},
        {"percussion", {0, 1}, true, false, "0.4.0", false},
        {"tilt-scale", {0, 1}, true, false, "0.4.0", false},
        {"theremin", {1}, true, false, "0.4.0", false},
        {"default", {}, false, false, std::nullopt, true},
        // Its controllers read motion, but it plays on the strip alone.
        {"expressive-cc", {1}, true, false, "0.4.0", true},
        {"flick-gestures", {1}, true, false, "0.4.0", false},
    };
    const std::vector<BuiltInPreset>& all = BuiltInPreset::all();
    ASSERT_EQ(all.size(), std::size(table));
    // Equal addresses show that all() hands back one vector on every call rather than building a
    // new one.
    EXPECT_EQ(&all, &BuiltInPreset::all()); // built once
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& row = table[i];
        const BuiltInPreset& b = all[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(b.id, row.id);
        EXPECT_EQ(b.usedPages(), row.usedPages);
        EXPECT_EQ(b.needsConfigPages(), row.needsConfigPages);
        EXPECT_EQ(b.needsStrikes(), row.needsStrikes);
        EXPECT_EQ(b.minimumFirmware(), row.minimumFirmware);
        EXPECT_EQ(b.playsWithoutMotion(), row.playsWithoutMotion);
    }
}

TEST(BuiltInPreset, MakeSetsTheGivenValuesOverTheFirmwareDefaults) {
    // The expected config shows that make does not store the given values as they are: mode 9
    // reads back as 3 and strikeDirections 3 as 4, while baseNote 50 is kept.
    const BuiltInPreset b =
        BuiltInPreset::make("id", "Name", "wind", "Summary.",
                            {{P::mode, 9}, {P::strikeDirections, 3}, {P::baseNote, 50}});
    EXPECT_EQ(b.symbol, "wind");
    EXPECT_EQ(b.summary, "Summary.");
    DeviceConfig expected;
    expected.set(P::mode, 3);
    expected.set(P::strikeDirections, 4);
    expected.set(P::baseNote, 50);
    EXPECT_EQ(b.config, expected);
    EXPECT_EQ(builtIn("default").config, DeviceConfig::firmwareDefaults());
    EXPECT_EQ(builtIn("minor-bass").config[P::baseNote], 45);
}

// Each row changes one value of the "default" sound through with(). The text fields stay, the
// preset compares unequal, and the needs follow that value alone: scale 2 needs strikes and 0.5.0,
// while scale 1 uses page 0 yet needs no firmware.
TEST(BuiltInPreset, NeedsFollowTheValuesThatDifferFromTheDefaults) {
    const BuiltInPreset& stock = builtIn("default");
    const struct {
        const char* what;
        DeviceConfig config;
        std::set<int> usedPages;
        bool needsConfigPages;
        bool needsStrikes;
        std::optional<std::string> minimumFirmware;
    } cases[] = {
        {"voicing off", defaultsWith(P::strikeVoicing, 0), {2}, false, true, "0.5.0"},
        {"major scale", defaultsWith(P::scale, 2), {0}, false, true, "0.5.0"},
        {"pentatonic scale", defaultsWith(P::scale, 1), {0}, false, false, std::nullopt},
        {"theremin mode", defaultsWith(P::mode, 2), {1}, true, false, "0.4.0"},
        {"tilt plus strike mode", defaultsWith(P::mode, 3), {1}, true, true, "0.5.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BuiltInPreset edited = stock.with(c.config);
        EXPECT_EQ(edited.id, stock.id);
        EXPECT_EQ(edited.name, stock.name);
        EXPECT_EQ(edited.summary, stock.summary);
        EXPECT_EQ(edited.symbol, stock.symbol);
        EXPECT_NE(edited, stock);
        EXPECT_EQ(edited.usedPages(), c.usedPages);
        EXPECT_EQ(edited.needsConfigPages(), c.needsConfigPages);
        EXPECT_EQ(edited.needsStrikes(), c.needsStrikes);
        EXPECT_EQ(edited.minimumFirmware(), c.minimumFirmware);
    }
    // Applying a sound's own config yields a preset equal to it.
    EXPECT_EQ(stock.with(stock.config), stock);
}

TEST(BuiltInPreset, UpdateNoteSaysWhatTheConnectedInstrumentLacks) {
    using namespace VeltoProtocol;
    // Builds a Hello with only the capability bits and board variant set, wrapped in the optional
    // that updateNote takes.
    const auto hello = [](std::uint8_t capabilities, std::uint8_t variant) {
        VeltoReply::Hello h;
        h.capabilities = capabilities;
        h.variant = variant;
        return std::optional<VeltoReply::Hello>(h);
    };
    // An empty optional stands for no Hello received, and it gives no note.
    const std::optional<VeltoReply::Hello> none;
    const auto old = hello(capSetConfig | capActions | capTelemetry, 0);
    const auto pagesOnly = hello(capSetConfig | capConfigPages, 0);
    const auto strikes = hello(capSetConfig | capConfigPages | capStrikes, 0);
    // capBoard with variantMic marks a board without the motion sensor. For theremin this gives
    // the motion message, but expressive-cc, which plays without motion, gets only the firmware
    // note its missing capabilities call for.
    const auto noSensor = hello(capConfigPages | capStrikes | capBoard, variantMic);
    const auto withSensor = hello(capBoard, variantIMU);
    const auto noSensorOld = hello(capBoard, variantMic);

    const std::string motion =
        "Needs a motion sensor: this board has none (use a XIAO nRF52840 Sense).";
    const std::string v4 = "Needs a firmware update (0.4.0) to play fully.";
    const std::string v5 = "Needs a firmware update (0.5.0) to play fully.";
    const struct {
        const char* what;
        const char* id;
        // A reference is enough, since each row points at one of the locals above, which outlive
        // the loop.
        const std::optional<VeltoReply::Hello>& hello;
        std::optional<std::string> note;
    } cases[] = {
        {"no hello yet", "tilt-melody", none, std::nullopt},
        {"old firmware, strikes needed", "tilt-melody", old, v5},
        {"old firmware, config pages needed", "theremin", old, v4},
        {"old firmware, nothing needed", "default", old, std::nullopt},
        {"config pages, strikes needed", "drum-strikes", pagesOnly, v5},
        {"config pages, config pages needed", "percussion", pagesOnly, std::nullopt},
        {"both capabilities", "strum-chords", strikes, std::nullopt},
        {"no motion sensor", "theremin", noSensor, motion},
        {"no motion sensor, plays on the strip", "expressive-cc", noSensor, std::nullopt},
        {"no sensor, strip sound, older firmware", "expressive-cc", noSensorOld, v4},
        {"board with the sensor, old firmware", "minor-bass", withSensor, v5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(updateNote(builtIn(c.id), c.hello), c.note);
    }
}

} // namespace
} // namespace veltoria
