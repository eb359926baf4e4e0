/*
 * Checks the six strike directions against what the sound kit derives from them: each case's raw
 * number, texts, symbol, note parameter and chord tone. It also checks which leading directions a
 * count enables, and which enabled direction, if any, a percussion Note On on a given channel and
 * note belongs to. Each test is table-driven, with SCOPED_TRACE naming the failing row.
 */
#include "kit/sound/strike_direction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltoria {
namespace {

TEST(StrikeDirection, EachCaseHasItsTextsSymbolAndNoteParameter) {
    struct Row {
        StrikeDirection direction;
        int raw;
        const char* name;
        const char* symbol;
        VeltoParam param;
        const char* chordTone;
    };
    const Row rows[] = {
        {StrikeDirection::down, 0, "Down", "arrow.down", VeltoParam::strikeNoteDown, "the note"},
        {StrikeDirection::up, 1, "Up", "arrow.up", VeltoParam::strikeNoteUp, "octave"},
        {StrikeDirection::left, 2, "Left", "arrow.left", VeltoParam::strikeNoteLeft, "third"},
        {StrikeDirection::right, 3, "Right", "arrow.right", VeltoParam::strikeNoteRight, "fifth"},
        {StrikeDirection::forward, 4, "Forward", "arrow.up.forward", VeltoParam::strikeNoteForward,
         "second"},
        {StrikeDirection::back, 5, "Back", "arrow.down.backward", VeltoParam::strikeNoteBack,
         "octave below"},
    };
    // Rows are listed in allCases order, so an enum case with no row here fails this size check
    // before the loop indexes allCases by row.
    ASSERT_EQ(std::size(rows), StrikeDirections::allCases.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StrikeDirections::allCases[i], row.direction);
        // Raw values run 0 to 5 in allCases order, and fromRaw must invert rawValue on each; the
        // checks after the loop hold -1 and 6 to no direction.
        EXPECT_EQ(rawValue(row.direction), row.raw);
        EXPECT_EQ(StrikeDirections::fromRaw(row.raw), row.direction);
        EXPECT_EQ(name(row.direction), row.name);
        EXPECT_EQ(symbol(row.direction), row.symbol);
        EXPECT_EQ(param(row.direction), row.param);
        EXPECT_EQ(chordTone(row.direction), row.chordTone);
    }
    EXPECT_EQ(StrikeDirections::fromRaw(-1), std::nullopt);
    EXPECT_EQ(StrikeDirections::fromRaw(6), std::nullopt);
}

// The count is clamped to the six directions: 0 and -1 enable none, 9 enables all six, and any
// count between enables that many from the front of allCases.
TEST(StrikeDirection, ACountEnablesTheFirstDirectionsInOrder) {
    using D = StrikeDirection;
    const struct {
        int count;
        std::vector<StrikeDirection> expected;
    } cases[] = {
        {0, {}},
        {2, {D::down, D::up}},
        {3, {D::down, D::up, D::left}},
        {4, {D::down, D::up, D::left, D::right}},
        {6, {D::down, D::up, D::left, D::right, D::forward, D::back}},
        {9, {D::down, D::up, D::left, D::right, D::forward, D::back}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const auto active = StrikeDirections::active(c.count);
        EXPECT_EQ(std::vector<StrikeDirection>(active.begin(), active.end()), c.expected);
    }
}

TEST(StrikeDirection, MatchingNamesTheOneEnabledDirectionPlayingThePercussionNote) {
    // Percussion on its default channel 9 with the first four directions enabled; their default
    // notes are down 38, up 49, left 36, right 42 (forward 45 and back 51 stay disabled).
    DeviceConfig drums;
    drums.set(VeltoParam::percussionEnabled, 1);
    drums.set(VeltoParam::strikeDirections, 4);
    DeviceConfig shared = drums;
    // Right now plays 38 like down, so that note no longer names one direction and matching must
    // return none rather than pick either.
    shared.set(VeltoParam::strikeNoteRight, 38);
    DeviceConfig percussionOff = drums;
    percussionOff.set(VeltoParam::percussionEnabled, 0);
    DeviceConfig otherChannel = drums;
    // With the percussion channel moved to 3, note 42 on channel 3 must still map to right, so the
    // channel comes from the config and not a fixed 9.
    otherChannel.set(VeltoParam::percussionChannel, 3);
    DeviceConfig noDirections = drums;
    noDirections.set(VeltoParam::strikeDirections, 0);

    const struct {
        const char* what;
        const DeviceConfig& config;
        int channel;
        int note;
        // None when the note belongs to no enabled direction, two enabled directions share it, the
        // channel is not the percussion one, or percussion or every direction is off.
        std::optional<StrikeDirection> expected;
    } cases[] = {
        {"down's note", drums, 9, 38, StrikeDirection::down},
        {"left's note", drums, 9, 36, StrikeDirection::left},
        {"no direction's note", drums, 9, 39, std::nullopt},
        {"a disabled direction's note", drums, 9, 45, std::nullopt},
        {"a note two directions share", shared, 9, 38, std::nullopt},
        {"not the percussion channel", drums, 0, 38, std::nullopt},
        {"percussion off", percussionOff, 9, 38, std::nullopt},
        {"the configured percussion channel", otherChannel, 3, 42, StrikeDirection::right},
        {"no directions enabled", noDirections, 9, 38, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StrikeDirections::matching(c.channel, c.note, c.config), c.expected);
    }
}

} // namespace
} // namespace veltoria
