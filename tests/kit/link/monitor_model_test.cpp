/*
 * Checks MonitorModel, which takes batches of MIDIEvents and a dropped count through apply. It
 * keeps event counters, a history filtered by the real-time and device-SysEx switches and capped
 * at historyLimit, and a one-second window of times for the rate. It also keeps per-channel notes,
 * controllers, bend, pressure and last activity. idle and clear change that state between batches,
 * and csv writes the history out. Helpers build events with consecutive IDs and times 0.01 s
 * apart, so expected IDs and times can be worked out by hand.
 */
#include "kit/link/monitor_model.h"
#include "tests/support/velto_frames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace veltoria {

namespace {

using M = MIDIMessage;

// A real-time clock message, hidden by default.
const MIDIMessage clock = M::Realtime{0xF8};

MIDIMessage deviceSysEx(bool truncated = false) {
    // A telemetry frame from the test helper, so it carries the device signature.
    return M::SysEx{test::veltoFrame(VeltoProtocol::MessageType::telemetry, 0, {1, 2, 3}),
                    truncated};
}

MIDIMessage otherMakersSysEx() {
    // Starts with other leading bytes, so it is plain SysEx and not the device's.
    return M::SysEx{{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}};
}

// Events numbered from `firstID`, 0.01 s apart from `firstTime`.
std::vector<MIDIEvent> events(const std::vector<MIDIMessage>& messages, std::uint64_t firstID = 0,
                              double firstTime = 1.0) {
    std::vector<MIDIEvent> list;
    for (const MIDIMessage& m : messages) {
        // IDs and times follow list position: with the defaults, three messages get IDs 0, 1, 2 at
        // 1.00, 1.01 and 1.02 s.
        list.push_back({firstID + list.size(), firstTime + 0.01 * list.size(), m});
    }
    return list;
}

std::vector<std::uint64_t> historyIDs(const MonitorModel& model) {
    std::vector<std::uint64_t> ids;
    for (const MIDIEvent& e : model.history) {
        ids.push_back(e.id);
    }
    return ids;
}

TEST(MonitorModel, HistoryLimitBelowTwoBecomesOne) {
    // A limit under one becomes one; one and above are kept as given.
    const std::pair<int, int> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {2000, 2000}};
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(MonitorModel(given).historyLimit, expected);
    }
}

TEST(MonitorModel, FreshModelIsEmptyWithBothFiltersOn) {
    const MonitorModel model(2000);
    EXPECT_TRUE(model.history.empty());
    EXPECT_TRUE(model.recent.empty());
    EXPECT_TRUE(model.activeChannels().empty());
    EXPECT_EQ(model.total, 0);
    EXPECT_EQ(model.rate, 0);
    EXPECT_TRUE(model.hideRealtime);
    EXPECT_TRUE(model.hideVeltoSysEx);
    for (const ChannelState& channel : model.channels) {
        EXPECT_EQ(channel, ChannelState{});
    }
}

// The filters decide only what enters history; total, the counters and dropped cover every event.
// A device SysEx counts both as SysEx and as the device's.
TEST(MonitorModel, FiltersKeepEventsOutOfHistoryButEveryEventCounts) {
    struct Case {
        const char* name;
        bool hideRealtime;
        bool hideVeltoSysEx;
        std::vector<MIDIMessage> messages;
        long long realtime;
        long long sysex;
        long long velto;
        std::vector<std::uint64_t> shown;
    };
    const MIDIMessage note = M::NoteOn{0, 60, 100};
    const Case cases[] = {
        {"three notes and a clock, both hidden",
         true,
         true,
         {note, note, clock, note},
         1,
         0,
         0,
         {0, 1, 3}},
        {"three notes and a clock, clock shown",
         false,
         true,
         {note, note, clock, note},
         1,
         0,
         0,
         {0, 1, 2, 3}},
        {"device message hidden, other maker shown",
         true,
         true,
         {deviceSysEx(), otherMakersSysEx()},
         0,
         2,
         1,
         {1}},
        {"truncated device message is still the device's",
         true,
         true,
         {deviceSysEx(true), note},
         0,
         1,
         1,
         {1}},
        {"device message shown when its filter is off",
         true,
         false,
         {deviceSysEx(), clock},
         1,
         1,
         1,
         {0}},
        {"everything shown",
         false,
         false,
         {deviceSysEx(), clock, otherMakersSysEx()},
         1,
         2,
         1,
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorModel model(2000);
        model.hideRealtime = c.hideRealtime;
        model.hideVeltoSysEx = c.hideVeltoSysEx;
        // The second argument is taken as the dropped count, as the check below shows.
        model.apply(events(c.messages), 3);
        EXPECT_EQ(model.total, static_cast<long long>(c.messages.size()));
        EXPECT_EQ(model.dropped, 3);
        EXPECT_EQ(model.realtimeCount, c.realtime);
        EXPECT_EQ(model.sysexCount, c.sysex);
        EXPECT_EQ(model.veltoSysExCount, c.velto);
        EXPECT_EQ(historyIDs(model), c.shown);
    }
}

// The message must be SysEx and start with F0 and the three signature bytes. A missing F7 is fine,
// but three bytes or a different fourth byte fail, and a UMP word holding the same bytes is not
// SysEx.
TEST(MonitorModel, IsVeltoSysExNeedsTheSignatureInASysExMessage) {
    const std::pair<MIDIMessage, bool> cases[] = {
        {deviceSysEx(), true},
        {deviceSysEx(true), true},
        {M::SysEx{{0xF0, 0x7D, 0x56, 0x4C}, true}, true},
        {M::SysEx{{0xF0, 0x7D, 0x56}, true}, false},
        {M::SysEx{{0xF0, 0x7D, 0x56, 0x4D, 0xF7}}, false},
        {otherMakersSysEx(), false},
        {M::SysEx{}, false},
        {M::NoteOn{0, 0x7D, 0x56}, false},
        {M::Other{0x30F07D56}, false},
    };
    for (const auto& [message, expected] : cases) {
        SCOPED_TRACE(message.summary());
        EXPECT_EQ(MonitorModel::isVeltoSysEx(message), expected);
    }
}

// Applies `messages` one event each, all on the channel the messages name, and returns the state
// of channel 3.
ChannelState channelThreeAfter(const std::vector<MIDIMessage>& messages) {
    // Limit 10 and no drops; only channel 3's state is returned.
    MonitorModel model(10);
    model.apply(events(messages), 0);
    return model.channels[3];
}

TEST(MonitorModel, ChannelMessagesUpdateTheirChannel) {
    struct Case {
        const char* name;
        std::vector<MIDIMessage> messages;
        std::map<std::uint8_t, std::uint8_t> notes;
        std::uint16_t bend;
        std::uint8_t pressure;
        std::map<std::uint8_t, std::uint8_t> controllers;
    };
    // Held notes map note to velocity. Note-off removes a held note, and a second note-on
    // overwrites its velocity.
    const std::vector<MIDIMessage> played = {M::NoteOn{3, 60, 100}, M::NoteOn{3, 64, 90},
                                             M::ControlChange{3, 1, 40}, M::PitchBend{3, 10000},
                                             M::ChannelPressure{3, 77}};
    const auto then = [&](MIDIMessage m) {
        std::vector<MIDIMessage> list = played;
        list.push_back(m);
        return list;
    };
    // CC120 and CC123 clear held notes but are recorded as controllers. CC121 resets bend to
    // centre (8192) and pressure to 0 while keeping notes and controllers. Poly pressure and
    // program change leave these fields alone. A note above 127 is not held.
    const Case cases[] = {
        {"played", played, {{60, 100}, {64, 90}}, 10000, 77, {{1, 40}}},
        {"note-off releases the note",
         then(M::NoteOff{3, 60, 0}),
         {{64, 90}},
         10000,
         77,
         {{1, 40}}},
        {"note-on again takes the new velocity",
         then(M::NoteOn{3, 60, 5}),
         {{60, 5}, {64, 90}},
         10000,
         77,
         {{1, 40}}},
        {"note-off for a note not held",
         then(M::NoteOff{3, 61, 0}),
         {{60, 100}, {64, 90}},
         10000,
         77,
         {{1, 40}}},
        {"all sound off", then(M::ControlChange{3, 120, 0}), {}, 10000, 77, {{1, 40}, {120, 0}}},
        {"all notes off", then(M::ControlChange{3, 123, 0}), {}, 10000, 77, {{1, 40}, {123, 0}}},
        {"reset all controllers",
         then(M::ControlChange{3, 121, 0}),
         {{60, 100}, {64, 90}},
         8192,
         0,
         {{1, 40}, {121, 0}}},
        {"poly pressure",
         then(M::PolyPressure{3, 60, 9}),
         {{60, 100}, {64, 90}},
         10000,
         77,
         {{1, 40}}},
        {"program change",
         then(M::ProgramChange{3, 9}),
         {{60, 100}, {64, 90}},
         10000,
         77,
         {{1, 40}}},
        {"other channel", then(M::NoteOff{4, 60, 0}), {{60, 100}, {64, 90}}, 10000, 77, {{1, 40}}},
        {"note number beyond 127",
         then(M::NoteOn{3, 200, 9}),
         {{60, 100}, {64, 90}},
         10000,
         77,
         {{1, 40}}},
    };
    const auto asMap = [](const MIDIValueTable& table) {
        const auto entries = table.entries();
        return std::map<std::uint8_t, std::uint8_t>(entries.begin(), entries.end());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelState state = channelThreeAfter(c.messages);
        EXPECT_EQ(asMap(state.notes), c.notes);
        EXPECT_EQ(state.pitchBend, c.bend);
        EXPECT_EQ(state.pressure, c.pressure);
        EXPECT_EQ(asMap(state.controllers), c.controllers);
        // lastActivity is the time of the last message on channel 3. With six messages that is
        // 1.05 s, or 1.04 s when the last one is on channel 4. The note-200 case is on channel 3,
        // so it still updates the time.
        const bool onThree = c.messages.back().channel() == 3;
        EXPECT_DOUBLE_EQ(state.lastActivity, 1.0 + 0.01 * (c.messages.size() - (onThree ? 1 : 2)));
    }
}

TEST(MonitorModel, MessagesWithoutAValidChannelLeaveTheChannelsAlone) {
    MonitorModel model(10);
    // Channel 16 and channel 200 are outside 0 to 15, so they touch no channel but still count in
    // total.
    model.apply(events({clock, deviceSysEx(), M::SystemCommon{0xF2, 1, 2}, M::Other{0x40903C00},
                        M::NoteOn{16, 60, 100}, M::ControlChange{200, 123, 0}}),
                0);
    EXPECT_EQ(model.total, 6);
    EXPECT_TRUE(model.activeChannels().empty());
    for (const ChannelState& channel : model.channels) {
        EXPECT_EQ(channel, ChannelState{});
    }
}

TEST(MonitorModel, ActiveChannelsAreThoseThatPlayedInAscendingOrder) {
    MonitorModel model(10);
    // activeChannels returns channels that saw any channel message, sorted, not in arrival order.
    model.apply(events({M::NoteOn{15, 60, 1}, M::ProgramChange{0, 1}, M::PitchBend{9, 0}}), 0);
    EXPECT_EQ(model.activeChannels(), (std::vector<int>{0, 9, 15}));
}

TEST(MonitorModel, BendSemitonesScalesTheOffsetFromCentre) {
    struct Case {
        std::uint16_t bend;
        int range;
        double semitones;
    };
    // Semitones are (bend - 8192) / 8192 * range. For example, 4096 at range 2 gives -0.5 * 2 =
    // -1. The top value 16383 falls just short of +range, and range 0 always gives 0.
    const Case cases[] = {
        {8192, 2, 0},  {0, 2, -2},    {0, 12, -12},
        {4096, 2, -1}, {12288, 2, 1}, {16383, 2, 2.0 * 8191 / 8192},
        {16383, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bend << " over " << c.range);
        ChannelState state;
        state.pitchBend = c.bend;
        EXPECT_DOUBLE_EQ(state.bendSemitones(c.range), c.semitones);
    }
}

std::vector<MIDIEvent> notesAt(const std::vector<double>& times) {
    std::vector<MIDIEvent> list;
    for (double t : times) {
        // IDs follow list position; every event is the same note on channel 1.
        list.push_back({list.size(), t, M::NoteOn{0, 60, 100}});
    }
    return list;
}

TEST(MonitorModel, RateCountsTheEventsOfTheLastSecond) {
    MonitorModel model(10);
    // The window holds times within a second of the newest event: 11.2 - 10.0 is over a second, so
    // 10.0 leaves and the rate is 2.
    model.apply(notesAt({10.0, 10.5, 11.2}), 0);
    EXPECT_EQ(model.rate, 2);
    EXPECT_EQ(model.recent, (std::deque<double>{10.5, 11.2}));

    // An empty batch leaves the window as it is; an event exactly one second later pushes the
    // older ones out, the boundary included.
    model.apply({}, 0);
    EXPECT_EQ(model.rate, 2);
    model.apply(notesAt({12.2}), 0);
    EXPECT_EQ(model.rate, 1);
    EXPECT_EQ(model.recent, (std::deque<double>{12.2}));
}

TEST(MonitorModel, IdleEndsTheRateOnlyAfterMoreThanASecondOfQuiet) {
    // idle clears the window only when now is more than a second past the newest time (11.2): 12.2
    // keeps it and 12.3 clears it.
    const std::pair<double, double> cases[] = {{12.1, 2}, {12.2, 2}, {12.3, 0}, {100, 0}};
    for (const auto& [now, rate] : cases) {
        SCOPED_TRACE(now);
        MonitorModel model(10);
        model.apply(notesAt({10.0, 10.5, 11.2}), 0);
        model.idle(now);
        EXPECT_EQ(model.rate, rate);
        EXPECT_EQ(model.recent.empty(), rate == 0);
    }
}

TEST(MonitorModel, HistoryKeepsTheNewestShownEventsUpToTheLimit) {
    struct Case {
        const char* name;
        std::vector<int> batchSizes;
        std::uint64_t firstKept;
        std::uint64_t lastKept;
    };
    // The newest `limit` shown events are kept across batches: four batches of 700 make 2800
    // events, so IDs 800 to 2799 remain.
    const Case cases[] = {
        {"one batch over the limit", {2500}, 500, 2499},
        {"batches filling past the limit", {1500, 1500}, 1000, 2999},
        {"small batches", {700, 700, 700, 700}, 800, 2799},
        {"exactly the limit", {2000}, 0, 1999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorModel model(2000);
        std::uint64_t next = 0;
        for (int size : c.batchSizes) {
            model.apply(events(std::vector<MIDIMessage>(size, M::NoteOn{0, 60, 100}), next), 0);
            next += size;
        }
        ASSERT_EQ(model.history.size(), c.lastKept - c.firstKept + 1);
        EXPECT_EQ(model.history.front().id, c.firstKept);
        EXPECT_EQ(model.history.back().id, c.lastKept);
        EXPECT_EQ(model.total, static_cast<long long>(next));
    }
}

TEST(MonitorModel, BatchOverTheLimitKeepsTheNewestShownEventsNotTheNewestEvents) {
    MonitorModel model(2);
    // The batch's newest events are hidden clocks and a device SysEx, so the two kept are the last
    // two notes, IDs 1 and 2.
    model.apply(events({M::NoteOn{0, 1, 1}, M::NoteOn{0, 2, 1}, M::NoteOn{0, 3, 1}, clock, clock,
                        deviceSysEx()}),
                0);
    EXPECT_EQ(historyIDs(model), (std::vector<std::uint64_t>{1, 2}));
}

TEST(MonitorModel, ClearResetsStateButKeepsTheLimitAndTheFilters) {
    MonitorModel model(5);
    model.hideRealtime = false;
    model.hideVeltoSysEx = false;
    // Four drops and messages on channels 3 and 8 leave counters and channel state to clear.
    model.apply(events({M::NoteOn{2, 60, 100}, clock, deviceSysEx(), M::PitchBend{7, 0}}), 4);
    ASSERT_FALSE(model.activeChannels().empty());

    model.clear();
    MonitorModel fresh(5);
    fresh.hideRealtime = false;
    fresh.hideVeltoSysEx = false;
    EXPECT_TRUE(model.history.empty());
    EXPECT_TRUE(model.recent.empty());
    EXPECT_TRUE(model.activeChannels().empty());
    // Channels must match a fresh model's exactly, not just look inactive.
    EXPECT_EQ(model.channels, fresh.channels);
    EXPECT_EQ(model.historyLimit, 5);
    EXPECT_FALSE(model.hideRealtime);
    EXPECT_FALSE(model.hideVeltoSysEx);
    for (long long counter : {model.dropped, model.total, model.realtimeCount, model.sysexCount,
                              model.veltoSysExCount}) {
        EXPECT_EQ(counter, 0);
    }
    EXPECT_EQ(model.rate, 0);
}

TEST(MonitorModel, CsvListsTheHistoryWithQuotedPortAndSummary) {
    MonitorModel model(10);
    model.hideRealtime = false;
    // Each event covers one column rule: six-decimal rounding (0.1234567 becomes 0.123457), a
    // one-based channel, and an empty channel for SysEx and real-time.
    const std::vector<MIDIEvent> batch = {{0, 12.5, M::NoteOn{0, 60, 100}},
                                          {1, 0.1234567, M::ControlChange{15, 7, 127}},
                                          {2, 1234567.25, M::SysEx{{0xF0, 0x7E, 0x01, 0xF7}}},
                                          {3, 0, clock}};
    model.apply(batch, 0);
    // The port is quoted with its double quotes turned into single quotes, so the commas inside it
    // do not split the field; the summary is quoted too.
    EXPECT_EQ(model.csv("Veltoria \"Zero\", port 1"),
              "host_time_s,port,channel,message\n"
              "12.500000,\"Veltoria 'Zero', port 1\",1,\"ch1 Note On C4 (60) vel 100\"\n"
              "0.123457,\"Veltoria 'Zero', port 1\",16,\"ch16 CC7 = 127\"\n"
              "1234567.250000,\"Veltoria 'Zero', port 1\",,\"SysEx 4 bytes: F0 7E 01 F7\"\n"
              "0.000000,\"Veltoria 'Zero', port 1\",,\"Real-time F8 Clock\"\n");
}

TEST(MonitorModel, CsvOfAnEmptyHistoryIsTheHeader) {
    // An empty history gives the header line alone, even for an empty port name.
    EXPECT_EQ(MonitorModel(10).csv(""), "host_time_s,port,channel,message\n");
}

} // namespace
} // namespace veltoria
