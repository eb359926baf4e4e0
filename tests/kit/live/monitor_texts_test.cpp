/*
 * Checks the strings MonitorTexts builds for a MIDI monitor: the header with port, rate, counts,
 * drops and pause state, the line relating the shown channel to the device configuration and
 * recent activity, the bend, pressure and controller meters, the held-note chips and the event
 * time column. Each test feeds a MonitorModel or ChannelState directly and compares whole strings,
 * header parts being joined by a middle dot.
 */
#include "kit/live/monitor_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltoria {
namespace {

namespace Texts = MonitorTexts;

MIDIEvent event(std::uint64_t id, double time, MIDIMessage message) {
    return {id, time, std::move(message)};
}

TEST(MonitorHeader, CountsRateDropsAndPause) {
    MonitorModel fresh(2000);
    // A new model knows only its log capacity, 2000, which the header repeats.
    EXPECT_EQ(Texts::header(fresh, Texts::portName(std::nullopt), false),
              "Port: none \u00B7 0 events/s \u00B7 0 total \u00B7 0 real-time \u00B7 0 SysEx "
              "\u00B7 log keeps the last 2000");

    MonitorModel busy(2000);
    const std::vector<MIDIEvent> batch = {
        event(1, 10.0, MIDIMessage::NoteOn{0, 60, 100}),
        event(2, 10.2, MIDIMessage::Realtime{0xF8}),
        event(3, 10.4, MIDIMessage::SysEx{{0xF0, 0x7D, 0x56, 0x4C, 0xF7}}),
    };
    // The 3 passed beside the batch is the dropped count, shown with the UI-buffer note; three
    // events within 0.4 s read as 3 events/s, and 0xF8, a MIDI real-time status, counts as
    // real-time.
    busy.apply(batch, 3);
    MIDIEndpointInfo source;
    source.name = "Veltoria Port 1";
    EXPECT_EQ(Texts::header(busy, Texts::portName(source), true),
              "Port: Veltoria Port 1 \u00B7 3 events/s \u00B7 3 total \u00B7 1 real-time \u00B7 "
              "1 SysEx \u00B7 3 dropped (UI buffer full) \u00B7 log keeps the last 2000 \u00B7 "
              "PAUSED (not recording)");
}

TEST(MonitorChannelLine, RelatesTheShownChannelToTheConfigurationAndActivity) {
    DeviceConfig config;
    // Channels are stored from 0 and shown from 1, so channel 0 reads ch 1 and percussion channel
    // 9 reads ch 10.
    config.set(VeltoParam::channel, 0);
    config.set(VeltoParam::percussionChannel, 9);
    config.set(VeltoParam::gestureAxis, 0);
    DeviceConfig flicks = config;
    // Gesture axis 1 is the setting that adds flicks to the tap channel's text.
    flicks.set(VeltoParam::gestureAxis, 1);

    MonitorModel quiet(2000);
    MonitorModel active(2000);
    const std::vector<MIDIEvent> played = {
        event(1, 1.0, MIDIMessage::NoteOn{9, 38, 90}),
        event(2, 1.1, MIDIMessage::ControlChange{0, 74, 10}),
    };
    // Activity is listed in ascending channel order, ch 1 before ch 10, though channel 9 played
    // first.
    active.apply(played, 0);
    // port2 copies active and adds one SysEx; the activity case still expects no SysEx note, so it
    // relies on active staying as it was.
    MonitorModel port2 = active;
    const std::vector<MIDIEvent> sysex = {
        event(3, 1.2, MIDIMessage::SysEx{{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0xF7}})};
    port2.apply(sysex, 0);

    struct Case {
        const char* name;
        int shown;
        // The cases hold references, which stay valid because the configurations and models
        // outlive the loop.
        const DeviceConfig& config;
        const MonitorModel& monitor;
        std::string line;
    };
    const Case cases[] = {
        {"no activity", 0, config, quiet,
         "Showing channel 1 \u00B7 device sends notes on ch 1 \u00B7 taps on ch 10 \u00B7 no "
         "channel activity yet"},
        {"flicks on", 0, flicks, quiet,
         "Showing channel 1 \u00B7 device sends notes on ch 1 \u00B7 taps and flicks on ch 10 "
         "\u00B7 no channel activity yet"},
        {"activity on two channels", 15, config, active,
         "Showing channel 16 \u00B7 device sends notes on ch 1 \u00B7 taps on ch 10 \u00B7 "
         "activity on ch 1, 10"},
        {"the instrument's own SysEx warns", 0, config, port2,
         "Showing channel 1 \u00B7 device sends notes on ch 1 \u00B7 taps on ch 10 \u00B7 "
         "activity on ch 1, 10 \u00B7 1 Velto SysEx (is this Port 2? pick Port 1 for the "
         "instrument)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Texts::channelLine(c.shown, c.config, c.monitor), c.line);
    }
}

TEST(MonitorChannelPanel, MetersForBendPressureAndControllersBelowModeMessages) {
    using Meter = Texts::Meter;
    ChannelState channel;
    // The default bend 8192 is the centre of 0 to 16383 and reads +0.00 semitones; pressure starts
    // at 0.
    EXPECT_EQ(
        Texts::meters(channel, 2),
        (std::vector<Meter>{{"Pitch bend", 8192 / 16383.0, "+0.00 st"}, {"Pressure", 0, "0"}}));

    channel.pitchBend = 0;
    channel.pressure = 127;
    // CC121 lies in MIDI's channel-mode range 120 to 127 and gets no meter; CC1 and CC74 are
    // listed by number though set in the other order.
    channel.controllers.set(121, 0);
    channel.controllers.set(74, 64);
    channel.controllers.set(1, 127);
    EXPECT_EQ(Texts::meters(channel, 12), (std::vector<Meter>{{"Pitch bend", 0, "-12.00 st"},
                                                              {"Pressure", 1, "127"},
                                                              {"CC1", 1, "127"},
                                                              {"CC74", 64 / 127.0, "64"}}));
    // Full bend reads the range given as the second argument, 12 or 2 semitones, and bend 0 reads
    // its negative.
    channel.pitchBend = 16383;
    EXPECT_EQ(Texts::meters(channel, 12)[0], (Meter{"Pitch bend", 1, "+12.00 st"}));
    EXPECT_EQ(Texts::meters(channel, 2)[0].text, "+2.00 st");
    channel.pitchBend = 0;
    EXPECT_EQ(Texts::meters(channel, 2)[0].text, "-2.00 st");
}

TEST(MonitorChannelPanel, NoteChipsInAscendingOrder) {
    ChannelState channel;
    EXPECT_TRUE(Texts::noteChips(channel).empty());
    // Chips sort by note, not by insertion; note 39 is D♯2 and 60 is C4, so octaves count with
    // note 60 as C4, and "v" carries the velocity.
    channel.notes.set(64, 7);
    channel.notes.set(39, 120);
    channel.notes.set(60, 100);
    EXPECT_EQ(Texts::noteChips(channel),
              (std::vector<std::string>{"D\u266F2 v120", "C4 v100", "E4 v7"}));
}

TEST(MonitorEventList, TimesAreRightAlignedFromTheOldestEvent) {
    // Times are relative to the oldest event, with four decimals right-aligned in 10 characters:
    // 1334.56789 − 100 rounds to 1234.5679.
    EXPECT_EQ(Texts::eventTime(100.5, 100.0), "    0.5000 s");
    EXPECT_EQ(Texts::eventTime(100.0, 100.0), "    0.0000 s");
    EXPECT_EQ(Texts::eventTime(1334.56789, 100.0), " 1234.5679 s");
}

} // namespace
} // namespace veltoria
