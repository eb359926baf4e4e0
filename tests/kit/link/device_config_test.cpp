/*
 * Exercises DeviceConfig, a value type holding one integer per VeltoParam. It starts at the
 * firmware defaults, and set clamps each write into what the instrument accepts. changes lists the
 * differences from another configuration, optionally limited to a set of pages, and equality with
 * std::hash lets configurations be compared and kept in unordered sets.
 */
#include "kit/link/device_config.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unordered_set>

namespace veltoria {
namespace {

TEST(DeviceConfig, StartsAtTheFirmwareDefaults) {
    const DeviceConfig config;
    for (VeltoParam p : VeltoParams::allCases) {
        SCOPED_TRACE(std::string(key(p)));
        EXPECT_EQ(config[p], defaultValue(p));
    }
    EXPECT_EQ(config, DeviceConfig::firmwareDefaults());
    // firmwareDefaults hands back the same object on every call rather than a fresh one.
    EXPECT_EQ(&DeviceConfig::firmwareDefaults(), &DeviceConfig::firmwareDefaults());
}

TEST(DeviceConfig, StoringClampsToTheRangeAndRoundsOddStrikeDirectionsUp) {
    struct Case {
        VeltoParam param;
        int written;
        int stored;
    };
    // Each row is a written value and the value read back: channel stays within 0 to 15 and
    // rotationFullDps within 30 to 2000. An odd strikeDirections rounds up to the next even value,
    // while 7 stores 6.
    const Case cases[] = {
        {VeltoParam::channel, 200, 15},
        {VeltoParam::channel, -5, 0},
        {VeltoParam::channel, INT_MIN, 0},
        {VeltoParam::channel, INT_MAX, 15},
        {VeltoParam::rotationFullDps, 2500, 2000},
        {VeltoParam::rotationFullDps, 29, 30},
        {VeltoParam::strikeDirections, 1, 2},
        {VeltoParam::strikeDirections, 3, 4},
        {VeltoParam::strikeDirections, 5, 6},
        {VeltoParam::strikeDirections, 7, 6},
        {VeltoParam::strikeDirections, -1, 0},
        {VeltoParam::strikeDirections, 4, 4},
        {VeltoParam::baseNote, 61, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(key(c.param)) + " " + std::to_string(c.written));
        DeviceConfig config;
        config.set(c.param, c.written);
        EXPECT_EQ(config[c.param], c.stored);
        // A stored value equal to the default produces no difference, so the expected count is 0
        // or 1.
        EXPECT_EQ(config.changes(DeviceConfig()).size(),
                  c.stored == defaultValue(c.param) ? 0u : 1u)
            << "storing touches only its own parameter";
    }
}

TEST(DeviceConfig, EveryStoredValueIsOneTheInstrumentAccepts) {
    for (VeltoParam p : VeltoParams::allCases) {
        const ParamRange r = range(p);
        // Probes each end of the range and one step past it, plus INT_MIN, INT_MAX and 16384, so
        // every write must land on a value that accepts approves.
        for (int written : {INT_MIN, -1, r.low - 1, r.low, r.low + 1, r.high - 1, r.high,
                            r.high + 1, 16384, INT_MAX}) {
            SCOPED_TRACE(std::string(key(p)) + " " + std::to_string(written));
            DeviceConfig config;
            config.set(p, written);
            EXPECT_TRUE(accepts(p, config[p]));
        }
    }
}

TEST(DeviceConfig, ChangesListThisSidesValuesInParameterOrderLimitedToPages) {
    DeviceConfig edited;
    edited.set(VeltoParam::noteLengthMs, 500); // page 2
    edited.set(VeltoParam::mode, 3);           // page 1
    edited.set(VeltoParam::baseNote, 60);      // page 0
    const DeviceConfig& defaults = DeviceConfig::firmwareDefaults();

    using Changes = std::vector<ParamValue>;
    // Results follow parameter order, not the order of the set calls, and carry the values of the
    // configuration that changes is called on.
    EXPECT_EQ(edited.changes(defaults), (Changes{{VeltoParam::baseNote, 60},
                                                 {VeltoParam::mode, 3},
                                                 {VeltoParam::noteLengthMs, 500}}));
    EXPECT_EQ(edited.changes(defaults, std::set<int>{1}), (Changes{{VeltoParam::mode, 3}}));
    EXPECT_EQ(edited.changes(defaults, std::set<int>{0, 2}),
              (Changes{{VeltoParam::baseNote, 60}, {VeltoParam::noteLengthMs, 500}}));
    EXPECT_EQ(edited.changes(defaults, std::set<int>{}), Changes{});
    // A page that holds none of the edited parameters, such as 7, gives an empty list, just as an
    // empty page set does.
    EXPECT_EQ(edited.changes(defaults, std::set<int>{7}), Changes{});
    // With the sides swapped, mode is reported with the defaults' value, because the values come
    // from the object that changes is called on.
    EXPECT_EQ(defaults.changes(edited, std::set<int>{1}),
              (Changes{{VeltoParam::mode, defaultValue(VeltoParam::mode)}}));
    EXPECT_EQ(edited.changes(edited), Changes{});
}

TEST(DeviceConfig, PlaysWithoutMotionOnlyInTouchModeWithoutPercussionOrGestures) {
    EXPECT_TRUE(DeviceConfig::firmwareDefaults().playsWithoutMotion());
    for (VeltoParam p :
         {VeltoParam::mode, VeltoParam::percussionEnabled, VeltoParam::gestureAxis}) {
        SCOPED_TRACE(std::string(key(p)));
        DeviceConfig config;
        config.set(p, 1);
        EXPECT_FALSE(config.playsWithoutMotion());
    }
    // With motionEnabled at 0, a motion source setting such as ccASource 7 does not stop
    // playsWithoutMotion from being true.
    DeviceConfig motionOff; // other motion settings do not matter
    motionOff.set(VeltoParam::motionEnabled, 0);
    motionOff.set(VeltoParam::ccASource, 7);
    EXPECT_TRUE(motionOff.playsWithoutMotion());
}

TEST(DeviceConfig, EqualConfigurationsHashAlikeAndOneChangedValueTellsThemApart) {
    std::unordered_set<DeviceConfig> seen;
    seen.insert(DeviceConfig());
    DeviceConfig same;
    same.set(VeltoParam::channel, 0);
    EXPECT_TRUE(seen.contains(same));
    EXPECT_EQ(std::hash<DeviceConfig>()(same), std::hash<DeviceConfig>()(DeviceConfig()));
    for (VeltoParam p : VeltoParams::allCases) {
        SCOPED_TRACE(std::string(key(p)));
        DeviceConfig other;
        // Writes the high end of the range unless that is already the default, in which case it
        // writes the low end, so each parameter alone moves away from its default and must change
        // both equality and hash.
        other.set(p, defaultValue(p) == range(p).high ? range(p).low : range(p).high);
        EXPECT_NE(other, DeviceConfig());
        EXPECT_NE(std::hash<DeviceConfig>()(other), std::hash<DeviceConfig>()(DeviceConfig()));
    }
}

} // namespace
} // namespace veltoria
