/*
 * Tests ConfigSession's capability reporting, settings writes, actions, sensor-stream leases and
 * status polling against a fake instrument, all on SessionRig's virtual time. Each test builds a
 * rig, optionally with hello capability and variant bytes from withBits, then connects it so the
 * handshake finishes. It then advances time with run or tickFor and inspects what was sent, the
 * session's request queue, the acknowledged settings and the log. tickFor's second argument is the
 * stream rate wanted on each tick, with nullopt meaning no stream. The status tests also pass true
 * as a third argument.
 */
#include "kit/link/config_session.h"
#include "tests/kit/link/session_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veltoria {
namespace {

using test::FakeVeltoInstrument;
using test::SessionRig;
using MessageType = VeltoProtocol::MessageType;
using Request = ConfigSession::Request;
using Strings = std::vector<std::string>;

// Builds a fake-instrument setup whose hello reports the given capability and variant bytes,
// leaving the other fields at their defaults.
FakeVeltoInstrument::Setup withBits(std::uint8_t capabilities, std::uint8_t variant) {
    FakeVeltoInstrument::Setup setup;
    setup.capabilities = capabilities;
    setup.variant = variant;
    return setup;
}

// Counts the texts that start with prefix; rfind(prefix, 0) == 0 tests whether the string begins
// with prefix.
std::size_t countOf(const Strings& texts, const std::string& prefix) {
    return std::count_if(texts.begin(), texts.end(),
                         [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

// --- Capabilities ---

TEST(ConfigSessionCapabilities, FollowTheHelloOrTheBasicFirmwareWithoutOne) {
    // bits set to nullopt means no hello at all: the rig uses the default setup and is never
    // connected.
    struct Case {
        const char* name;
        std::optional<std::pair<std::uint8_t, std::uint8_t>> bits; // capabilities, variant
        std::set<int> pages;
        bool configPages, strikes, status, telemetry, motion;
    };
    // The table shows the following. 0x10 adds page 1. 0x20 adds page 2 and strikes only together
    // with 0x10. 0x08 turns on telemetry, and variant 0x20 turns on status. 0x40 without variant
    // bit 0x02 means no motion sensor. Before any hello, only page 0 is listed and a motion sensor
    // is assumed.
    const Case cases[] = {
        {"no hello", std::nullopt, {0}, false, false, false, false, true},
        {"nothing", std::pair{0x00, 0x00}, {0}, false, false, false, false, true},
        {"config pages", std::pair{0x10, 0x00}, {0, 1}, true, false, false, false, true},
        {"strikes without pages", std::pair{0x20, 0x00}, {0}, false, false, false, false, true},
        {"pages and strikes", std::pair{0x30, 0x00}, {0, 1, 2}, true, true, false, false, true},
        {"telemetry", std::pair{0x08, 0x00}, {0}, false, false, false, true, true},
        {"status variant", std::pair{0x00, 0x20}, {0}, false, false, true, false, true},
        {"board without motion", std::pair{0x40, 0x00}, {0}, false, false, false, false, false},
        {"board with motion", std::pair{0x40, 0x02}, {0}, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig(c.bits ? withBits(c.bits->first, c.bits->second)
                              : FakeVeltoInstrument::Setup{});
        if (c.bits) {
            rig.connect();
            ASSERT_TRUE(rig.session.hello());
        }
        const ConfigSession& s = rig.session;
        EXPECT_EQ(s.supportedPages(), c.pages);
        EXPECT_EQ(s.supportsConfigPages(), c.configPages);
        EXPECT_EQ(s.supportsStrikes(), c.strikes);
        EXPECT_EQ(s.supportsStatus(), c.status);
        EXPECT_EQ(s.supportsTelemetry(), c.telemetry);
        EXPECT_EQ(s.hasMotionSensor(), c.motion);
        EXPECT_EQ(s.unsupported(VeltoParam::channel), false);
        // Parameters count as unsupported only after a hello. Before one, mode and
        // strikeDirections are not refused even though only page 0 is listed.
        EXPECT_EQ(s.unsupported(VeltoParam::mode), c.bits && !c.pages.contains(1));
        EXPECT_EQ(s.unsupported(VeltoParam::strikeDirections), c.bits && !c.pages.contains(2));
    }
}

// Capabilities survive a disconnect. A reconnect to a silent device drops them back to page 0
// only, because the new hello is never answered.
TEST(ConfigSessionCapabilities, ConnectForgetsTheHelloAndDisconnectKeepsIt) {
    SessionRig rig(withBits(0x30, 0x00));
    rig.connect();
    rig.session.disconnect(rig.now());
    EXPECT_TRUE(rig.session.supportsStrikes());
    rig.device.setSilent(true);
    rig.session.connect(rig.now());
    EXPECT_FALSE(rig.session.supportsStrikes());
    EXPECT_EQ(rig.session.supportedPages(), std::set<int>{0});
}

// --- Settings ---

TEST(ConfigSessionSettings, UnappliedChangesLeaveOutWhatTheFirmwareCannotPlay) {
    DeviceConfig draft;
    draft.set(VeltoParam::scale, 3);
    draft.set(VeltoParam::channel, 2);
    draft.set(VeltoParam::strikeNoteUp, 60);
    struct Case {
        std::uint8_t capabilities;
        std::vector<ParamValue> expected;
    };
    // With 0x10 only the channel change remains. Scale and strikeNoteUp are kept only once the
    // 0x20 bit is also set, and the expected order is channel, scale, strikeNoteUp.
    const Case cases[] = {
        {0x10, {{VeltoParam::channel, 2}}},
        {0x30, {{VeltoParam::channel, 2}, {VeltoParam::scale, 3}, {VeltoParam::strikeNoteUp, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.capabilities));
        SessionRig rig(withBits(c.capabilities, 0));
        EXPECT_TRUE(rig.session.unappliedChanges(draft).empty()) << "nothing acknowledged yet";
        rig.connect();
        EXPECT_EQ(rig.session.unappliedChanges(draft), c.expected);
    }
}

// getConfig replies are delayed by 0.2 s, so 0.1 s after connect the handshake is still reading
// pages and apply must refuse.
TEST(ConfigSessionSettings, ApplyNeedsAReadySessionAndSomethingToWrite) {
    SessionRig rig;
    DeviceConfig draft;
    draft.set(VeltoParam::channel, 3);
    rig.device.delayNextReply(0.2, MessageType::getConfig);
    rig.session.connect(rig.now());
    rig.run(0.1);
    EXPECT_FALSE(rig.session.apply(draft, rig.now())) << "handshaking";
    // Mid-handshake, the reads of pages 1 and 2 still wait in the queue behind the delayed reply.
    EXPECT_EQ(rig.session.queue(),
              (std::deque<Request>{Request::getConfigPage(1), Request::getConfigPage(2)}));
    rig.run(0.5);
    EXPECT_FALSE(rig.session.apply(DeviceConfig(), rig.now())) << "draft equals acknowledged";
    EXPECT_FALSE(rig.session.isBusy());

    // A draft that differs only in channel writes once. It raises the generation to 1 and logs the
    // round-trip time.
    ASSERT_TRUE(rig.session.apply(draft, rig.now()));
    rig.run(0.1);
    EXPECT_EQ(rig.device.settings()[VeltoParam::channel], 3);
    EXPECT_EQ(rig.session.acknowledged(), draft);
    EXPECT_EQ(rig.session.generation(), 1);
    EXPECT_TRUE(rig.session.unappliedChanges(draft).empty());
    EXPECT_EQ(rig.lastLog().text, "apply settings: acknowledged, generation 1, 10 ms");
}

// With the device silent, the panic action stays in flight, so every later request can be
// inspected in the queue before any is sent.
TEST(ConfigSessionSettings, ApplySplitsLongPagesAndReplacesWaitingWrites) {
    SessionRig rig;
    rig.connect();
    rig.device.setSilent(true);
    rig.session.perform(VeltoAction::panic, rig.now()); // keeps everything else waiting

    DeviceConfig first;
    first.set(VeltoParam::channel, 1);
    ASSERT_TRUE(rig.session.apply(first, rig.now()));
    // Queues a status read between the two applies; it stays ahead of the writes in the expected
    // queue.
    rig.session.maintainStatus(rig.now());

    DeviceConfig second;
    second.set(VeltoParam::channel, 4);
    std::map<VeltoParam, int> page1;
    // Gives every page-1 parameter a value other than its default (its high bound, or its low
    // bound when high is the default), so each one counts as a change.
    for (VeltoParam p : VeltoParams::params(1)) {
        second.set(p, range(p).high == defaultValue(p) ? range(p).low : range(p).high);
        page1[p] = second[p];
    }
    // The second apply replaces the waiting channel-1 write rather than adding to it. Page 1's
    // changes are split into one write of all but the last parameter in map order and a separate
    // write of that last one.
    ASSERT_TRUE(rig.session.apply(second, rig.now()));

    std::map<VeltoParam, int> firstSixteen(page1.begin(), std::prev(page1.end()));
    const std::deque<Request> expected = {
        Request::getStatus(),
        Request::setConfig({{VeltoParam::channel, 4}}),
        Request::setConfig(firstSixteen),
        Request::setConfig({{VeltoParam::gestureBaseNote, second[VeltoParam::gestureBaseNote]}}),
    };
    EXPECT_EQ(rig.session.queue(), expected);
    // Pins the split point. gestureCooldownMs ends the first page-1 write, and gestureBaseNote,
    // the last page-1 key in map order, goes alone.
    EXPECT_EQ(firstSixteen.rbegin()->first, VeltoParam::gestureCooldownMs);

    // Once the instrument answers again, every write lands and nothing is left to apply.
    rig.device.setSilent(false);
    rig.tickFor(1.5);
    EXPECT_EQ(rig.session.acknowledged(), second);
    EXPECT_EQ(rig.device.settings(), second);
    EXPECT_TRUE(rig.session.unappliedChanges(second).empty());
}

// refuseNext makes the fake answer one setConfig with error 5 naming tiltSpanDeg. The acknowledged
// settings stay unchanged, so the same draft is still unapplied. The second apply succeeds because
// only one request is refused.
TEST(ConfigSessionSettings, RefusedWriteStaysUnappliedForTheNextApply) {
    SessionRig rig;
    rig.connect();
    DeviceConfig draft;
    draft.set(VeltoParam::tiltSpanDeg, 80);
    rig.device.refuseNext(MessageType::setConfig, 5, rawValue(VeltoParam::tiltSpanDeg));
    ASSERT_TRUE(rig.session.apply(draft, rig.now()));
    rig.run(0.1);
    EXPECT_EQ(rig.lastLog().text,
              "apply settings: device error 5 (value out of range), parameter tilt_span_deg");
    EXPECT_EQ(rig.session.unappliedChanges(draft),
              (std::vector<ParamValue>{{VeltoParam::tiltSpanDeg, 80}}));
    ASSERT_TRUE(rig.session.apply(draft, rig.now()));
    rig.run(0.1);
    EXPECT_TRUE(rig.session.unappliedChanges(draft).empty());
}

// After restoreDefaults, pages 1 and 2 are read back so the acknowledged settings equal the
// defaults again.
TEST(ConfigSessionSettings, RestoreDefaultsReadsTheOtherPagesBack) {
    SessionRig rig;
    rig.connect();
    DeviceConfig edited;
    edited.set(VeltoParam::channel, 7);
    edited.set(VeltoParam::mode, 1);
    edited.set(VeltoParam::noteLengthMs, 900);
    ASSERT_TRUE(rig.session.apply(edited, rig.now()));
    rig.run(0.2);
    ASSERT_EQ(rig.session.acknowledged(), edited);

    const std::size_t from = rig.sent.size();
    ASSERT_TRUE(rig.session.perform(VeltoAction::restoreDefaults, rig.now()));
    rig.run(0.2);
    EXPECT_EQ(rig.sentSince(from), (Strings{"action 4", "getConfig 1", "getConfig 2"}));
    EXPECT_EQ(rig.session.acknowledged(), DeviceConfig());
    const Strings log = rig.logTexts();
    // The action's acknowledgement is the third entry from the end, with the two page reads logged
    // after it.
    EXPECT_EQ(log[log.size() - 3], "Restore firmware defaults: acknowledged, generation 4, 10 ms");
}

// --- Actions ---

TEST(ConfigSessionActions, PerformChecksTheFirmwareAndHardware) {
    struct Case {
        VeltoAction action;
        std::uint8_t capabilities;
        std::uint8_t variant;
        bool queued;
    };
    // capActions is added to every case. zeroOrientation needs 0x10, and enterBootloader needs
    // 0x40. The mic actions need both 0x40 and variant 0x04. The Bluetooth switches need variant
    // 0x10, which 0x0F and 0x7F do not include. panic and restoreDefaults need nothing more.
    const Case cases[] = {
        {VeltoAction::panic, 0x00, 0x00, true},
        {VeltoAction::restoreDefaults, 0x00, 0x00, true},
        {VeltoAction::zeroOrientation, 0x00, 0x00, false},
        {VeltoAction::zeroOrientation, 0x10, 0x00, true},
        {VeltoAction::enterBootloader, 0x30, 0x00, false},
        {VeltoAction::enterBootloader, 0x40, 0x00, true},
        {VeltoAction::startMic, 0x40, 0x00, false},
        {VeltoAction::startMic, 0x00, 0x04, false},
        {VeltoAction::stopMic, 0x40, 0x04, true},
        {VeltoAction::bluetoothMIDIOn, 0x7F, 0x0F, false},
        {VeltoAction::bluetoothDiscoverableOff, 0x00, 0x10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << title(c.action) << " caps " << int(c.capabilities)
                                        << " variant " << int(c.variant));
        SessionRig rig(withBits(c.capabilities | VeltoProtocol::capActions, c.variant));
        // Every action is refused before connect, whatever the bits.
        EXPECT_FALSE(rig.session.perform(c.action, rig.now())) << "not connected";
        rig.connect();
        const std::size_t logged = rig.session.log().size();
        EXPECT_EQ(rig.session.perform(c.action, rig.now()), c.queued);
        EXPECT_EQ(rig.session.isBusy(), c.queued);
        // A refused action adds no log entry.
        if (!c.queued) {
            EXPECT_EQ(rig.session.log().size(), logged);
        }
    }
}

// With the device silent, the discoverable-on action ("action 10") is the only one sent. The other
// four wait in call order.
TEST(ConfigSessionActions, BluetoothSwitchesAskForTheMatchingAction) {
    SessionRig rig(withBits(0x02, 0x10));
    rig.connect();
    rig.device.setSilent(true);
    EXPECT_TRUE(rig.session.setDiscoverable(true, rig.now()));
    EXPECT_TRUE(rig.session.setDiscoverable(false, rig.now()));
    EXPECT_TRUE(rig.session.setBluetoothMIDI(true, rig.now()));
    EXPECT_TRUE(rig.session.setBluetoothMIDI(false, rig.now()));
    EXPECT_TRUE(rig.session.setBluetoothMIDI(false, rig.now())) << "never merged";
    EXPECT_EQ(rig.sentSince(rig.sent.size() - 1), Strings{"action 10"});
    EXPECT_EQ(rig.session.queue(),
              (std::deque<Request>{Request::action(VeltoAction::bluetoothDiscoverableOff),
                                   Request::action(VeltoAction::bluetoothMIDIOn),
                                   Request::action(VeltoAction::bluetoothMIDIOff),
                                   Request::action(VeltoAction::bluetoothMIDIOff)}));
}

// --- Sensor stream ---

TEST(ConfigSessionStream, StartsRenewsAtHalfTheLeaseChangesAndStops) {
    SessionRig rig; // grants 4 s leases
    rig.connect();
    std::size_t from = rig.sent.size();
    // Wanting 50 Hz for one second sends exactly one start. Its acknowledgement records the rate,
    // the 4 s lease and the time, and logs once.
    rig.tickFor(1.0, 50);
    EXPECT_EQ(rig.sentSince(from), Strings{"telemetryStart 50"});
    EXPECT_EQ(rig.session.telemetryRate(), 50);
    EXPECT_EQ(rig.session.telemetryLease(), 4.0);
    const double ackAt = *rig.session.telemetryAckAt();
    EXPECT_EQ(countOf(rig.logTexts(), "sensor stream on at 50 Hz (lease 4 s), "), 1u);

    // The renewal goes out on the first tick 2 s after the acknowledgement and logs nothing.
    const std::size_t logged = rig.session.log().size();
    // Ticks at 30 Hz until a second request appears. The 3 s bound past the acknowledgement makes
    // a missing renewal fail the ASSERT instead of looping forever.
    while (rig.sent.size() == from + 1 && rig.now() < ackAt + 3.0) {
        rig.tickFor(1.0 / 30, 50);
    }
    ASSERT_EQ(rig.sentSince(from), (Strings{"telemetryStart 50", "telemetryStart 50"}));
    ASSERT_TRUE(rig.session.pending());
    // The renewal falls due 2 s after the acknowledgement (half the 4 s lease) and goes out on the
    // first tick after that. It must land in [2.0, 2.05) s, which allows a tick and a half of
    // slack.
    EXPECT_GE(rig.session.pending()->sentAt - ackAt, 2.0);
    EXPECT_LT(rig.session.pending()->sentAt - ackAt, 2.0 + 1.5 / 30);
    rig.run(0.1);
    EXPECT_EQ(rig.session.log().size(), logged);
    EXPECT_GT(*rig.session.telemetryAckAt(), ackAt);

    // A new rate goes out at once; no rate stops the stream once.
    from = rig.sent.size();
    // A change to 100 Hz is sent on the next tick. Then wanting no rate sends a single stop,
    // leaving telemetryRate at 0 and the fake's stream off.
    rig.tickFor(0.2, 100);
    rig.tickFor(0.5, std::nullopt);
    EXPECT_EQ(rig.sentSince(from), (Strings{"telemetryStart 100", "telemetryStop"}));
    EXPECT_EQ(rig.session.telemetryRate(), 0);
    EXPECT_EQ(rig.lastLog().text, "sensor stream stopped");
    EXPECT_EQ(rig.device.streamRate(), 0);
}

TEST(ConfigSessionStream, AGrantBelowTheAskedRateHoldsUntilTheRenewalPoint) {
    // Asking again at once used to queue a new start on every reply: 300 requests in 10 s.
    FakeVeltoInstrument::Setup setup;
    // The fake grants at most 50 Hz. Wanting 100 Hz for 10 s asks at the start and then only at
    // each renewal point, five starts in all, and logs the lower grant once.
    setup.maxRateHz = 50; // and 4 s leases, renewed every 2 s
    SessionRig rig(setup);
    rig.connect();
    const std::size_t from = rig.sent.size();
    rig.tickFor(10.0, 100);
    EXPECT_EQ(rig.sentSince(from), Strings(5, "telemetryStart 100"));
    EXPECT_EQ(rig.session.telemetryRate(), 50);
    EXPECT_EQ(rig.device.streamRate(), 50);
    EXPECT_EQ(countOf(rig.logTexts(), "sensor stream: asked for 100 Hz, granted 50 Hz"), 1u);

    // Wanting what was granted changes nothing; wanting another rate asks at once.
    rig.tickFor(0.1, 50);
    // Wanting exactly the granted 50 Hz sends nothing, while 20 Hz differs from the grant and is
    // sent at once.
    EXPECT_EQ(rig.sent.size(), from + 5);
    rig.tickFor(0.1, 20);
    EXPECT_EQ(rig.sentSince(from + 5), Strings{"telemetryStart 20"});
}

TEST(ConfigSessionStream, AStopAnsweredWithTheStreamRunningHoldsUntilTheRenewalPoint) {
    // Stopping again at once used to queue a new stop on every reply for as long as the
    // instrument kept its stream on.
    FakeVeltoInstrument::Setup setup;
    // The fake acknowledges a stop but keeps streaming. telemetryRate stays at 50, and the stop is
    // repeated only once the 2 s renewal point passes.
    setup.keepsStreamOnStop = true; // and 4 s leases, so a stop may be asked again after 2 s
    SessionRig rig(setup);
    rig.connect();
    rig.tickFor(0.5, 50);
    const std::size_t from = rig.sent.size();
    rig.tickFor(1.0, std::nullopt);
    EXPECT_EQ(rig.sentSince(from), Strings{"telemetryStop"});
    EXPECT_EQ(rig.session.telemetryRate(), 50);
    rig.tickFor(1.5, std::nullopt);
    EXPECT_EQ(rig.sentSince(from), (Strings{"telemetryStop", "telemetryStop"}));

    // Once the lease has run out the instrument stops, and nothing more is asked.
    rig.tickFor(5.0, std::nullopt);
    // After the 4 s lease lapses with no renewal, the fake stops on its own and the session asks
    // nothing further.
    EXPECT_EQ(rig.session.telemetryRate(), 0);
    EXPECT_EQ(rig.device.streamRate(), 0);
    const std::size_t stops = rig.sent.size();
    rig.tickFor(3.0, std::nullopt);
    EXPECT_EQ(rig.sent.size(), stops);
}

TEST(ConfigSessionStream, InstrumentStreamsFramesWhileTheLeaseIsKeptAlive) {
    SessionRig rig;
    rig.connect();
    // Wanting 50 Hz throughout keeps renewing the 4 s lease, so the stream never lapses during the
    // ten seconds.
    rig.tickFor(10.0, 50);
    // 50 frames a second for the ten seconds, give or take the start.
    EXPECT_GE(rig.device.sensorFramesSent(), 490u);
    EXPECT_LE(rig.device.sensorFramesSent(), 500u);
    EXPECT_EQ(rig.device.streamRate(), 50);
    EXPECT_FALSE(rig.session.telemetryError());
}

TEST(ConfigSessionStream, FailedStreamRequestBlocksTheStreamUntilRetry) {
    struct Case {
        const char* name;
        void (*script)(FakeVeltoInstrument&);
        std::string error;
    };
    // A dropped reply (after the 1000 ms wait) and a device refusal both set telemetryError.
    // Either one blocks further starts for the rest of the 5 s.
    const Case cases[] = {
        {"time-out", [](FakeVeltoInstrument& d) { d.dropNextReply(MessageType::telemetryStart); },
         "sensor stream 50 Hz: no reply within 1000 ms"},
        {"refusal", [](FakeVeltoInstrument& d) { d.refuseNext(MessageType::telemetryStart, 2); },
         "sensor stream 50 Hz: device error 2 (unknown request type)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        rig.connect();
        c.script(rig.device);
        const std::size_t from = rig.sent.size();
        rig.tickFor(5.0, 50);
        EXPECT_EQ(rig.session.telemetryError(), c.error);
        EXPECT_EQ(rig.sentSince(from), Strings{"telemetryStart 50"});

        // retryTelemetry clears the block, so the next tick that still wants 50 Hz sends a new
        // start.
        rig.session.retryTelemetry();
        rig.tickFor(0.5, 50);
        EXPECT_EQ(rig.sentSince(from), (Strings{"telemetryStart 50", "telemetryStart 50"}));
        EXPECT_EQ(rig.session.telemetryRate(), 50);
    }
}

TEST(ConfigSessionStream, NothingIsAskedWithoutTheTelemetryCapabilityOrAfterAStop) {
    // Without the 0x08 bit, only the handshake's hello and config read are ever sent, even while a
    // rate is wanted.
    SessionRig without(withBits(0x00, 0x00));
    without.connect();
    without.tickFor(1.0, 50);
    EXPECT_EQ(without.sentSince(), (Strings{"hello", "getConfig"}));

    SessionRig rig;
    rig.connect();
    rig.tickFor(0.5, 50);
    // Once a stop has been answered, continuing to want no stream sends nothing more.
    rig.tickFor(0.5, std::nullopt);
    const std::size_t from = rig.sent.size();
    rig.tickFor(3.0, std::nullopt);
    EXPECT_TRUE(rig.sentSince(from).empty());
}

// --- Status ---

TEST(ConfigSessionStatus, PollsEveryTwoSecondsAfterEachReplyAndEveryThreeWhenSilent) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "answering");
        SessionRig rig;
        rig.connect();
        rig.device.setSilent(silent);
        const double start = rig.now();
        std::vector<double> asked;
        // Ten seconds at 30 ticks a second with status polling asked for, recording when each
        // request leaves.
        for (int i = 0; i < 30 * 10; ++i) {
            const std::size_t before = rig.sent.size();
            rig.tickFor(1.0 / 30, std::nullopt, true);
            if (rig.sent.size() > before) {
                asked.push_back(rig.now() - start);
            }
        }
        const double period = silent ? 3.0 : 2.0;
        // Ten seconds hold five polls 2 s apart when answered, or four polls 3 s apart when
        // silent.
        ASSERT_EQ(asked.size(), silent ? 4u : 5u);
        for (std::size_t i = 1; i < asked.size(); ++i) {
            EXPECT_NEAR(asked[i] - asked[i - 1], period, 2.5 / 30); // tick granularity
        }
    }
}

TEST(ConfigSessionStatus, NeverAskedWithoutTheStatusVariant) {
    // Variant 0x02 lacks the status bit 0x20, so nothing is polled even with polling asked for.
    SessionRig rig(withBits(0x30, 0x02));
    rig.connect();
    const std::size_t from = rig.sent.size();
    rig.tickFor(5.0, std::nullopt, true);
    EXPECT_TRUE(rig.sentSince(from).empty());
}

TEST(ConfigSessionStatus, RoutinePollLogsOnlyWhenBatteryOrBluetoothStateMoves) {
    // Variant 0x30 carries both the status and Bluetooth bits, so the poll reports battery and
    // both Bluetooth switches.
    SessionRig rig(withBits(0x02, 0x30));
    DeviceStatus status;
    status.battery = DeviceStatus::Battery::present;
    status.batteryPercent = 85;
    status.batteryMillivolts = 3920;
    status.discoverable = true;
    status.bluetoothMIDI = true;
    rig.device.setStatus(status);
    rig.connect();
    const std::string line = "read battery and Bluetooth status: battery present · 85 % · "
                             "3.92 V, Discoverable: on, Bluetooth MIDI: on";

    rig.tickFor(0.5, std::nullopt, true);
    EXPECT_EQ(rig.lastLog().text, line);
    status.batteryPercent = 80; // same battery state: the poll stays quiet
    rig.device.setStatus(status);
    // The lower percent is stored in status() but not logged, since the battery state is
    // unchanged.
    rig.tickFor(2.5, std::nullopt, true);
    EXPECT_EQ(rig.session.status()->batteryPercent, 80);
    EXPECT_EQ(countOf(rig.logTexts(), "read battery"), 1u);

    // A new Bluetooth off reason counts as a change, so the next poll logs a second line.
    status.offReason = DeviceStatus::BluetoothOff::noBattery;
    rig.device.setStatus(status);
    rig.tickFor(2.5, std::nullopt, true);
    EXPECT_EQ(countOf(rig.logTexts(), "read battery"), 2u);
}

// Regression: an instrument unplugged before the USB rescan noticed made the status poll and the
// stream ask again on every tick, each failure logging "could not send" and flushing the log.
TEST(ConfigSessionStatus, UnpluggedInstrumentAddsOnlyAFewLogEntries) {
    SessionRig rig;
    rig.connect();
    // With the instrument unplugged, the first failed start sets telemetryError and blocks further
    // starts, so the stream logs its failure only once. The session remains ready and keeps its
    // last status time.
    rig.plugged = false;
    const std::size_t logged = rig.session.log().size();
    rig.tickFor(10.0, 50, true);

    const Strings log = rig.logTexts();
    EXPECT_LE(log.size() - logged, 7u); // one stream failure, a status failure every 2 s
    EXPECT_EQ(countOf(log, "sensor stream 50 Hz: could not send"), 1u);
    EXPECT_EQ(rig.session.telemetryError(), "sensor stream 50 Hz: could not send");
    EXPECT_TRUE(rig.session.statusAt());
    EXPECT_TRUE(rig.session.isReady());

    // Plugged back in, a retry starts the stream again.
    rig.plugged = true;
    // Plugging back in is not enough on its own; only retryTelemetry lifts the block on starting
    // the stream.
    rig.session.retryTelemetry();
    rig.tickFor(0.5, 50, true);
    EXPECT_EQ(rig.session.telemetryRate(), 50);
}

// 101 Hz is outside 1..100, so the send fails before reaching the fake. The error is set and
// logged once, and the fake's request count does not change.
TEST(ConfigSessionStream, RateOutsideOneToHundredCannotBeSent) {
    SessionRig rig;
    rig.connect();
    const std::size_t reached = rig.device.requests().size();
    rig.tickFor(1.0, 101);
    EXPECT_EQ(rig.session.telemetryError(), "sensor stream 101 Hz: could not send");
    EXPECT_EQ(countOf(rig.logTexts(), "sensor stream 101 Hz: could not send"), 1u);
    EXPECT_EQ(rig.device.requests().size(), reached) << "nothing reached the instrument";
}

} // namespace
} // namespace veltoria
