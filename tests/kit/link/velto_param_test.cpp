#include "kit/link/velto_param.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace veltoria {
namespace {

TEST(VeltoParam, TableIsConsistentAcrossNumbersKeysAndPages) {
    std::set<std::string_view> keys;
    int perPage[VeltoParams::pageCount] = {};
    for (VeltoParam p : VeltoParams::allCases) {
        SCOPED_TRACE(std::string(key(p)));
        EXPECT_EQ(VeltoParams::fromRaw(rawValue(p)), p);
        EXPECT_EQ(VeltoParams::fromKey(key(p)), p);
        EXPECT_TRUE(keys.insert(key(p)).second) << "duplicate key";
        EXPECT_TRUE(accepts(p, defaultValue(p))) << "default outside what the firmware takes";
        EXPECT_LE(range(p).high, 16383) << "must travel as two 7-bit bytes";
        ASSERT_GE(page(p), 0);
        ASSERT_LT(page(p), VeltoParams::pageCount);
        perPage[page(p)] += 1;
    }
    EXPECT_EQ(perPage[0], 13);
    EXPECT_EQ(perPage[1], 17);
    EXPECT_EQ(perPage[2], 11);
}

TEST(VeltoParam, RowsAtPageEdgesAndIrregularKeysReadAsTabled) {
    struct Row {
        VeltoParam param;
        const char* key;
        ParamRange range;
        int defaultValue;
        int page;
    };
    const Row rows[] = {
        {VeltoParam::channel, "channel", {0, 15}, 0, 0},
        {VeltoParam::bendRange, "bend_range_semitones", {1, 24}, 24, 0},
        {VeltoParam::rotationFullDps, "rotation_full_dps", {30, 2000}, 360, 0},
        {VeltoParam::percussionNote, "percussion_note", {0, 127}, 39, 0},
        {VeltoParam::mode, "mode", {0, 3}, 0, 1},
        {VeltoParam::ccDeadzone, "cc_deadzone_percent", {0, 50}, 0, 1},
        {VeltoParam::stepHysteresis, "step_hysteresis_percent", {0, 49}, 20, 1},
        {VeltoParam::expressionCC, "expression_cc", {0, 119}, 0, 1},
        {VeltoParam::gestureBaseNote, "gesture_base_note", {0, 125}, 60, 1},
        {VeltoParam::strikeDirections, "strike_directions", {0, 6}, 0, 2},
        {VeltoParam::noteLengthMs, "note_length_ms", {20, 2000}, 300, 2},
        {VeltoParam::strikeVoicing, "strike_voicing", {0, 1}, 1, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(key(r.param), r.key);
        EXPECT_EQ(range(r.param), r.range);
        EXPECT_EQ(defaultValue(r.param), r.defaultValue);
        EXPECT_EQ(page(r.param), r.page);
    }
}

TEST(VeltoParam, LookupByKeyOrNumberFindsOnlyExactMatches) {
    EXPECT_EQ(VeltoParams::fromKey("strike_directions"), VeltoParam::strikeDirections);
    for (const char* miss : {"Strike_directions", "STRIKE_DIRECTIONS", "strikeDirections", "",
                             "strike_directions ", "strike-directions"}) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(VeltoParams::fromKey(miss), std::nullopt);
    }
    EXPECT_EQ(VeltoParams::fromRaw(1), VeltoParam::channel);
    EXPECT_EQ(VeltoParams::fromRaw(41), VeltoParam::strikeVoicing);
    for (int miss : {0, 42, -1, 255, 257 /* 1 if cut to a byte */}) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(VeltoParams::fromRaw(miss), std::nullopt);
    }
}

TEST(VeltoParam, PagesListTheirParametersInNumberOrder) {
    const auto page1 = VeltoParams::params(1);
    ASSERT_EQ(page1.size(), 17u);
    EXPECT_EQ(page1.front(), VeltoParam::mode);
    EXPECT_EQ(page1.back(), VeltoParam::gestureBaseNote);
    int previous = 0;
    for (int p = 0; p < VeltoParams::pageCount; ++p) {
        for (VeltoParam param : VeltoParams::params(p)) {
            EXPECT_EQ(page(param), p);
            EXPECT_EQ(rawValue(param), previous + 1) << "pages together list 1 to 41 in order";
            previous = rawValue(param);
        }
    }
    EXPECT_EQ(previous, 41);
    EXPECT_TRUE(VeltoParams::params(3).empty());
    EXPECT_TRUE(VeltoParams::params(-1).empty());
}

TEST(VeltoParam, AcceptsValuesInRangeAndOnlyEvenStrikeDirections) {
    struct Case {
        VeltoParam param;
        int value;
        bool accepted;
    };
    const Case cases[] = {
        {VeltoParam::strikeDirections, 3, false}, {VeltoParam::strikeDirections, 4, true},
        {VeltoParam::strikeDirections, 6, true},  {VeltoParam::strikeDirections, 0, true},
        {VeltoParam::strikeDirections, 8, false}, {VeltoParam::strikeDirections, -2, false},
        {VeltoParam::rangeSemitones, 0, false},   {VeltoParam::rangeSemitones, 1, true},
        {VeltoParam::rangeSemitones, 96, true},   {VeltoParam::rangeSemitones, 97, false},
        {VeltoParam::channel, -1, false},         {VeltoParam::channel, 16, false},
        {VeltoParam::noteLengthMs, 19, false},    {VeltoParam::noteLengthMs, 2000, true},
        {VeltoParam::ccASource, 7, true},         {VeltoParam::ccASource, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(key(c.param)) + " " + std::to_string(c.value));
        EXPECT_EQ(accepts(c.param, c.value), c.accepted);
    }
}

TEST(VeltoParam, OnlyMajorMinorScalesAndTheStrikeModeRequireStrikes) {
    struct Case {
        VeltoParam param;
        int value;
        bool required;
    };
    const Case cases[] = {
        {VeltoParam::scale, 1, false},       {VeltoParam::scale, 2, true},
        {VeltoParam::scale, 3, true},        {VeltoParam::mode, 2, false},
        {VeltoParam::mode, 3, true},         {VeltoParam::strikeDirections, 100, false},
        {VeltoParam::channel, 100, false},   {VeltoParam::strikeNoteDown, 100, false},
        {VeltoParam::gestureAxis, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(key(c.param)) + " " + std::to_string(c.value));
        EXPECT_EQ(requiresStrikes(c.param, c.value), c.required);
    }
}

} // namespace
} // namespace veltoria
