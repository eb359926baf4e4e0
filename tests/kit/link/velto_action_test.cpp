/*
 * Checks VeltoAction and VeltoErrorCode against fixed tables: each code's raw value, its fromRaw
 * lookup, its text and flags, the order of allCases, and that codes outside the tables map to
 * nullopt.
 */
#include "kit/link/velto_action.h"

#include <gtest/gtest.h>

#include <string>

namespace veltoria {
namespace {

TEST(VeltoAction, CodesTitlesAndNeedsMatchTheActionTable) {
    // Each action needs at most one of the four resources, so a row's single Need says which
    // predicate must be true, and the rest must be false.
    enum Need { none, pages, board, mic, bluetooth };
    struct Row {
        int code;
        VeltoAction action;
        const char* title;
        Need need;
    };
    const Row rows[] = {
        {1, VeltoAction::panic, "MIDI panic", none},
        {2, VeltoAction::recalibrateGyro, "Recalibrate gyro", none},
        {3, VeltoAction::ledSelfTest, "LED self-test", none},
        {4, VeltoAction::restoreDefaults, "Restore firmware defaults", none},
        {5, VeltoAction::zeroOrientation, "Set current orientation as level", pages},
        {6, VeltoAction::enterBootloader, "Restart for a firmware update", board},
        {7, VeltoAction::startMic, "Start microphone test", mic},
        {8, VeltoAction::stopMic, "Stop microphone test", mic},
        {10, VeltoAction::bluetoothDiscoverableOn, "Discoverable on", bluetooth},
        {11, VeltoAction::bluetoothDiscoverableOff, "Discoverable off", bluetooth},
        {12, VeltoAction::bluetoothMIDIOn, "Bluetooth MIDI on", bluetooth},
        {13, VeltoAction::bluetoothMIDIOff, "Bluetooth MIDI off", bluetooth},
    };
    // Matching sizes make an action left out of the table fail here rather than go unchecked.
    ASSERT_EQ(std::size(rows), VeltoActions::allCases.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.title);
        EXPECT_EQ(VeltoActions::allCases[i], r.action) << "allCases is in code order";
        EXPECT_EQ(VeltoActions::fromRaw(r.code), r.action);
        EXPECT_EQ(rawValue(r.action), r.code);
        EXPECT_EQ(title(r.action), r.title);
        EXPECT_EQ(needsConfigPages(r.action), r.need == pages);
        EXPECT_EQ(needsBoard(r.action), r.need == board);
        EXPECT_EQ(needsMicrophone(r.action), r.need == mic);
        EXPECT_EQ(needsBluetooth(r.action), r.need == bluetooth);
    }
    // Code 9 is a gap between the microphone and Bluetooth actions, and 14 lies just past the last
    // one.
    for (int unused : {0, 9, 14, 127, 255, 257 /* 1 if cut to a byte */}) {
        SCOPED_TRACE(unused);
        EXPECT_EQ(VeltoActions::fromRaw(unused), std::nullopt);
    }
}

// Only codes 4, 5 and 8 concern a parameter, and only these have detailIsParam set.
TEST(VeltoErrorCode, CodesSummariesAndParameterDetailMatchTheErrorTable) {
    struct Row {
        int code;
        const char* summary;
        bool detailIsParam;
    };
    const Row rows[] = {
        {1, "unsupported protocol version", false},
        {2, "unknown request type", false},
        {3, "malformed request length", false},
        {4, "unknown parameter", true},
        {5, "value out of range", true},
        {6, "request longer than 64 bytes", false},
        {7, "unknown action", false},
        {8, "parameter repeated in one request", true},
    };
    ASSERT_EQ(std::size(rows), VeltoErrorCodes::allCases.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.summary);
        const auto e = VeltoErrorCodes::fromRaw(r.code);
        // ASSERT ends the row before *e is read when fromRaw finds nothing.
        ASSERT_TRUE(e);
        EXPECT_EQ(VeltoErrorCodes::allCases[i], *e);
        EXPECT_EQ(rawValue(*e), r.code);
        EXPECT_EQ(summary(*e), r.summary);
        EXPECT_EQ(detailIsParam(*e), r.detailIsParam);
    }
    for (int unknown : {0, 9, 42, 255}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(VeltoErrorCodes::fromRaw(unknown), std::nullopt);
    }
}

} // namespace
} // namespace veltoria
