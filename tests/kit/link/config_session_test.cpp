/*
 * Exercises ConfigSession, the request and reply state machine for the instrument's configuration
 * port, mostly through SessionRig, which pairs a session with a FakeVeltoInstrument and a
 * simulated clock. A session starts with connect, which sends a hello. It then reads settings page
 * 0 and each further page the hello offers, and turns ready only when every promised page has
 * arrived. Later requests wait in a bounded queue behind a single pending request. The tests check
 * the order of sent requests, log texts and error flags, time-outs, stale replies, id wrap-around
 * and what survives a disconnect, and some drive a bare session with hand-built frames to pin
 * exact timings and payloads.
 */
#include "kit/link/config_session.h"
#include "tests/kit/link/session_rig.h"
#include "tests/support/velto_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltoria {
namespace {

using test::FakeVeltoInstrument;
using test::SessionRig;
using MessageType = VeltoProtocol::MessageType;
using Phase = ConfigSession::Phase;
using Request = ConfigSession::Request;
using Strings = std::vector<std::string>;

// Builds a fake-instrument setup that differs from the default only in its capability and variant
// bytes; the handshake cases below show capabilities 0x10 adding a read of page 1 and 0x30 adding
// reads of pages 1 and 2.
FakeVeltoInstrument::Setup withCapabilities(std::uint8_t capabilities, std::uint8_t variant = 0) {
    FakeVeltoInstrument::Setup setup;
    setup.capabilities = capabilities;
    setup.variant = variant;
    return setup;
}

// A request's title is the prefix on its log lines, so these texts must agree with the prefixes
// the failure tests expect; the two inequality checks make sure page number and failure reason
// take part in equality, which the queue and phase comparisons rely on.
TEST(ConfigSessionRequest, TitlesNameWhatIsAsked) {
    const std::pair<Request, const char*> cases[] = {
        {Request::hello(), "handshake"},
        {Request::getConfig(), "read settings"},
        {Request::getConfigPage(1), "read settings page 1"},
        {Request::setConfig({{VeltoParam::channel, 2}}), "apply settings"},
        {Request::action(VeltoAction::panic), "MIDI panic"},
        {Request::telemetryStart(50), "sensor stream 50 Hz"},
        {Request::telemetryStop(), "stop sensor stream"},
        {Request::getStatus(), "read battery and Bluetooth status"},
    };
    for (const auto& [request, title] : cases) {
        EXPECT_EQ(request.title(), title);
    }
    EXPECT_NE(Request::getConfigPage(1), Request::getConfigPage(2));
    EXPECT_NE(Phase::failed("a"), Phase::failed("b"));
}

// For each capability byte the session must send the hello, then page 0, then each extra page in
// order, log one line per step with a 10 ms round trip, and end ready holding every page the fake
// holds, with acknowledged settings equal to a default DeviceConfig.
TEST(ConfigSession, HandshakeReadsEveryPageTheFirmwareOffersBeforeItIsReady) {
    struct Case {
        std::uint8_t capabilities;
        std::uint8_t variant;
        Strings requests;
        Strings log;
    };
    const Case cases[] = {
        {0x00,
         0x00,
         {"hello", "getConfig"},
         {"handshake: HELLO sent", "handshake: firmware 0.5.0, protocol v1, 10 ms",
          "read settings: acknowledged, generation 0, 10 ms"}},
        {0x10,
         0x01,
         {"hello", "getConfig", "getConfig 1"},
         {"handshake: HELLO sent", "handshake: firmware 0.5.0 (pcm-synth), protocol v1, 10 ms",
          "read settings: acknowledged, generation 0, 10 ms",
          "read settings page 1: acknowledged, generation 0, 10 ms"}},
        {0x30,
         0x00,
         {"hello", "getConfig", "getConfig 1", "getConfig 2"},
         {"handshake: HELLO sent", "handshake: firmware 0.5.0, protocol v1, 10 ms",
          "read settings: acknowledged, generation 0, 10 ms",
          "read settings page 1: acknowledged, generation 0, 10 ms",
          "read settings page 2: acknowledged, generation 0, 10 ms"}},
    };
    for (const Case& c : cases) {
        // All cases share one loop, so the capability byte is attached to any failure message.
        SCOPED_TRACE(testing::Message() << "capabilities " << int(c.capabilities));
        SessionRig rig(withCapabilities(c.capabilities, c.variant));
        rig.session.connect(rig.now());
        EXPECT_EQ(rig.session.phase(), Phase::handshaking());

        // After the hello the first read is on its way and the others wait, in page order.
        rig.run(0.010);
        ASSERT_TRUE(rig.session.hello());
        ASSERT_TRUE(rig.session.pending());
        EXPECT_EQ(rig.session.pending()->request, Request::getConfig());
        // requests[0] is the hello and requests[1] the page-0 read now pending, so entry i of
        // requests is page i-1; e.g. with 0x30 the queue must be pages 1 then 2.
        std::deque<Request> waiting;
        for (std::size_t i = 2; i < c.requests.size(); ++i) {
            waiting.push_back(Request::getConfigPage(static_cast<int>(i - 1)));
        }
        EXPECT_EQ(rig.session.queue(), waiting);
        EXPECT_EQ(rig.session.phase(), Phase::handshaking());

        rig.run(0.5);
        EXPECT_EQ(rig.session.phase(), Phase::ready());
        EXPECT_EQ(rig.sentSince(), c.requests);
        EXPECT_EQ(rig.logTexts(), c.log);
        // Equality with the fake's own page set shows no offered page was skipped.
        EXPECT_EQ(rig.session.receivedPages(), rig.device.pages());
        EXPECT_EQ(rig.session.acknowledged(), DeviceConfig());
        EXPECT_FALSE(rig.session.isBusy());
    }
}

// A refresh made before the hello is a plain page-0 read; when the hello offers page 1, the
// handshake's reads of pages 0 and 1 are put in front of it, so the refresh is sent last.
TEST(ConfigSession, HandshakeReadsGoAheadOfRequestsQueuedMeanwhile) {
    SessionRig rig(withCapabilities(0x10));
    rig.session.connect(rig.now());
    rig.session.refresh(rig.now()); // before the hello: only page 0 is known
    rig.run(0.5);
    EXPECT_EQ(rig.sentSince(), (Strings{"hello", "getConfig", "getConfig 1", "getConfig"}));
    EXPECT_TRUE(rig.session.isReady());
}

// Each way the handshake can break must end in the failed phase, with that phase's text also being
// the last log entry, flagged as an error, and with nothing left pending or queued.
TEST(ConfigSession, HandshakeFailuresFailTheSessionWithTheirReason) {
    struct Case {
        const char* name;
        void (*script)(SessionRig&);
        std::string text;
    };
    // The time-out texts show a 1000 ms limit with a port hint added during the handshake, code 3
    // maps to its reason, and a failed send yields a text with no request prefix.
    const Case cases[] = {
        {"unanswered hello", [](SessionRig& r) { r.device.setSilent(true); },
         "handshake: no reply within 1000 ms (is this the Velto configuration port, firmware "
         "0.2.0 or newer?)"},
        {"unanswered page read",
         [](SessionRig& r) { r.device.dropNextReply(MessageType::getConfig); },
         "read settings: no reply within 1000 ms (is this the Velto configuration port, "
         "firmware 0.2.0 or newer?)"},
        {"refused page read", [](SessionRig& r) { r.device.refuseNext(MessageType::getConfig, 3); },
         "read settings: device error 3 (malformed request length)"},
        {"unplugged", [](SessionRig& r) { r.plugged = false; },
         "could not send to the selected destination"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeVeltoInstrument::Setup setup;
        SessionRig rig(setup);
        c.script(rig);
        rig.session.connect(rig.now());
        // 1.5 s runs past the 1000 ms limit that the expected time-out texts name.
        rig.tickFor(1.5);
        EXPECT_EQ(rig.session.phase(), Phase::failed(c.text));
        EXPECT_FALSE(rig.session.isBusy());
        EXPECT_EQ(rig.lastLog().text, c.text);
        EXPECT_TRUE(rig.lastLog().isError);
    }
}

TEST(ConfigSession, ReplyOfAKindThatCannotAnswerTheRequestFailsTheSession) {
    // Matched by id alone, a settings reply to the hello made the session ready without a hello,
    // and a hello to any other request put the handshake's reads in front again, without limit.
    using Times = FakeVeltoInstrument::Times;
    struct Case {
        const char* name;
        void (*script)(FakeVeltoInstrument&);
        const char* lastSent;
        std::string text;
    };
    // Each case answers one request with a message kind that cannot answer it; the session must
    // fail naming what arrived, and lastSent checks that nothing was sent after the failure.
    const Case cases[] = {
        {"hello answered with settings",
         [](FakeVeltoInstrument& d) { d.answerNextWith(MessageType::config, MessageType::hello); },
         "hello", "handshake: the instrument answered with settings page 0"},
        {"every request answered with a hello",
         [](FakeVeltoInstrument& d) {
             // With no message-type filter and Times::always, the hello itself is answered with a
             // hello reply and passes, and the page-0 read that follows is then answered with one
             // too.
             d.answerNextWith(MessageType::helloReply, std::nullopt, Times::always);
         },
         "getConfig", "read settings: the instrument answered with a handshake reply"},
        {"page read answered with a stream acknowledgement",
         [](FakeVeltoInstrument& d) {
             d.answerNextWith(MessageType::telemetryAck, MessageType::getConfig);
         },
         "getConfig",
         "read settings: the instrument answered with a sensor stream acknowledgement"},
        {"action answered with a hello, once ready",
         [](FakeVeltoInstrument& d) {
             // Filtered to actions, so the handshake completes and only the LED self-test
             // performed below gets the wrong kind of reply.
             d.answerNextWith(MessageType::helloReply, MessageType::action, Times::always);
         },
         "action 3", "LED self-test: the instrument answered with a handshake reply"},
        {"action answered with the acknowledgement of another",
         [](FakeVeltoInstrument& d) {
             // The acknowledgement names MIDI panic rather than the LED self-test, which is what
             // the expected text reports.
             d.answerNextWith(MessageType::actionAck, MessageType::action);
         },
         "action 3",
         "LED self-test: the instrument answered with an acknowledgement of MIDI panic"},
        {"stream start answered with the status",
         [](FakeVeltoInstrument& d) {
             d.answerNextWith(MessageType::status, MessageType::telemetryStart);
         },
         "telemetryStart 50",
         "sensor stream 50 Hz: the instrument answered with the battery and Bluetooth status"},
        {"status request answered with an acknowledgement",
         [](FakeVeltoInstrument& d) {
             d.answerNextWith(MessageType::actionAck, MessageType::getStatus);
         },
         "getStatus",
         "read battery and Bluetooth status: the instrument answered with an acknowledgement of "
         "MIDI panic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        c.script(rig.device);
        rig.connect();
        // Every case performs the LED self-test, so cases that break during the handshake never
        // send it and their lastSent is a handshake request.
        rig.session.perform(VeltoAction::ledSelfTest, rig.now());
        rig.tickFor(10.0, 50, true);

        EXPECT_EQ(rig.session.phase(), Phase::failed(c.text));
        // The entry's time is taken from itself, so only the text and the error flag are really
        // compared.
        EXPECT_EQ(rig.lastLog(), (ConfigSession::LogEntry{rig.lastLog().time, c.text, true}));
        EXPECT_FALSE(rig.session.isBusy());
        EXPECT_EQ(rig.sentSince().back(), c.lastSent) << "nothing is sent after the failure";
    }
}

TEST(ConfigSession, StatusMayAnswerAnAction) {
    // A Bluetooth switch may be answered with the status it leaves the instrument in.
    SessionRig rig(withCapabilities(0x02, 0x10));
    rig.connect();
    rig.device.answerNextWith(MessageType::status, MessageType::action);
    ASSERT_TRUE(rig.session.setDiscoverable(true, rig.now()));
    rig.run(0.1);
    // The status that answers the Bluetooth action is accepted: the session stays ready, keeps the
    // status and logs no error.
    EXPECT_TRUE(rig.session.isReady());
    EXPECT_TRUE(rig.session.status());
    EXPECT_FALSE(rig.lastLog().isError);
}

TEST(ConfigSession, HandshakeEndingWithoutAPromisedPageFailsNamingIt) {
    // Page reads answered with other pages used to leave the session handshaking for good, with
    // nothing pending or queued, no time-out and every operation refused.
    struct Case {
        std::uint8_t capabilities;
        std::vector<int> answered; // the pages that answer the reads, in order
        std::string text;
    };
    // Case one answers both reads with page 1, so page 0 is missing; case two repeats page 0; case
    // three answers all three reads with page 1, leaving 0 and 2, and two missing pages are joined
    // with "and".
    const Case cases[] = {
        {0x10, {1}, "handshake: settings page 0 never arrived"},
        {0x10, {0, 0}, "handshake: settings page 1 never arrived"},
        {0x30, {1, 1, 1}, "handshake: settings pages 0 and 2 never arrived"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SessionRig rig(withCapabilities(c.capabilities));
        for (int page : c.answered) {
            rig.device.answerNextWithPage(page);
        }
        rig.connect();
        EXPECT_EQ(rig.session.phase(), Phase::failed(c.text));
        EXPECT_TRUE(rig.lastLog().isError);
        EXPECT_FALSE(rig.session.isBusy());
    }
}

// The default setup offers three pages. maxQueue page-0 refreshes fill the queue before the hello;
// with eight of them, 8 refreshes plus 3 handshake reads make 11, so one read is pending and 2
// reads and 5 refreshes wait, the three oldest refreshes having been dropped.
TEST(ConfigSession, HandshakeReadsGoFirstWithinTheQueueLimit) {
    SessionRig rig;
    rig.session.connect(rig.now());
    for (std::size_t i = 0; i < ConfigSession::maxQueue; ++i) {
        rig.session.refresh(rig.now()); // before the hello: one read of page 0 each
    }
    rig.run(0.010); // the hello arrives and puts three reads in front of the eight
    EXPECT_EQ(rig.session.pending()->request, Request::getConfig());
    std::deque<Request> expected = {Request::getConfigPage(1), Request::getConfigPage(2)};
    expected.insert(expected.end(), ConfigSession::maxQueue - 3, Request::getConfig());
    EXPECT_EQ(rig.session.queue(), expected) << "the oldest waiting reads gave way";
    rig.run(0.5);
    EXPECT_TRUE(rig.session.isReady());
}

// A hello reporting protocol v2 fails the session naming both versions, is not stored, and no page
// reads follow it.
TEST(ConfigSession, ProtocolMismatchFailsWithoutKeepingTheHello) {
    FakeVeltoInstrument::Setup setup;
    setup.protocolVersion = 2;
    SessionRig rig(setup);
    rig.connect();
    EXPECT_EQ(rig.session.phase(), Phase::failed("device speaks protocol v2, app speaks v1"));
    EXPECT_FALSE(rig.session.hello());
    EXPECT_EQ(rig.sentSince(), Strings{"hello"});
    EXPECT_TRUE(rig.lastLog().isError);
}

// The time-out boundary is inclusive: 0.999 s after the send still waits, exactly 1.0 s fails, and
// the failure is logged at the tick's time.
TEST(ConfigSession, HelloTimesOutExactlyAtTheLimit) {
    SessionRig rig;
    rig.device.setSilent(true);
    rig.session.connect(rig.now());
    // The stored send time is used rather than rig.now(), so each tick lands at an exact offset
    // from the send.
    const double sentAt = rig.session.pending()->sentAt;

    rig.session.tick(sentAt + 0.999);
    EXPECT_EQ(rig.session.phase(), Phase::handshaking());
    EXPECT_TRUE(rig.session.pending());

    rig.session.tick(sentAt + 1.0);
    EXPECT_EQ(rig.session.phase(),
              Phase::failed("handshake: no reply within 1000 ms (is this the Velto "
                            "configuration port, firmware 0.2.0 or newer?)"));
    EXPECT_EQ(rig.lastLog().time, sentAt + 1.0);
}

// A reply whose id matches no pending request is logged, not as an error, at its arrival time
// (send time plus the fake's reply latency), and the pending request stays in place.
TEST(ConfigSession, ReplyWithOtherIdIsIgnoredAsStale) {
    SessionRig rig;
    rig.connect();
    rig.device.answerNextWithID(12);
    const double sentAt = rig.now();
    rig.session.perform(VeltoAction::panic, sentAt);
    rig.run(0.1);
    EXPECT_EQ(rig.lastLog(),
              (ConfigSession::LogEntry{sentAt + rig.device.setup().replyLatency,
                                       "ignored stale or unsolicited reply (id 12)", false}));
    ASSERT_TRUE(rig.session.pending());
    EXPECT_EQ(rig.session.pending()->request, Request::action(VeltoAction::panic));

    // The request still waits for its own reply and then gives up; the session carries on.
    rig.tickFor(1.0);
    // Outside the handshake the time-out text carries no port hint, and the session stays ready.
    EXPECT_EQ(rig.lastLog().text, "MIDI panic: no reply within 1000 ms");
    EXPECT_TRUE(rig.lastLog().isError);
    EXPECT_TRUE(rig.session.isReady());
}

// A reply delayed 2 s arrives after the 1000 ms time-out in one case and after a disconnect in the
// other; either way its id no longer matches anything pending, so it is logged as stale.
TEST(ConfigSession, LateRepliesAfterTimeOutOrDisconnectAreStale) {
    for (const bool disconnect : {false, true}) {
        SCOPED_TRACE(disconnect ? "disconnect" : "time-out");
        SessionRig rig;
        rig.connect();
        rig.device.delayNextReply(2.0);
        rig.session.perform(VeltoAction::ledSelfTest, rig.now());
        // The id is captured while the request is still pending, before a disconnect or time-out
        // removes it.
        const int id = rig.session.pending()->id;
        if (disconnect) {
            rig.session.disconnect(rig.now());
        }
        rig.tickFor(3.0);
        EXPECT_EQ(rig.lastLog().text,
                  "ignored stale or unsolicited reply (id " + std::to_string(id) + ")");
        EXPECT_EQ(rig.session.phase(), disconnect ? Phase::disconnected() : Phase::ready());
        EXPECT_FALSE(rig.session.isBusy());
    }
}

TEST(ConfigSession, RepliesAndOtherSystemExclusiveThatAreNotRepliesAreIgnoredSilently) {
    SessionRig rig;
    rig.connect();
    // Counted after the handshake, so any entry added by the foreign frames would show up as a
    // difference.
    const std::size_t logged = rig.session.log().size();
    const std::vector<std::uint8_t> foreign[] = {
        {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},                       // identity request
        test::veltoFrame(MessageType::telemetry, 0, {0x01}),        // a stream frame
        test::veltoFrame(MessageType::helloReply, 1, {0x01, 0x00}), // too short a hello
        {},
    };
    for (const auto& bytes : foreign) {
        rig.session.receive(bytes, rig.now());
    }
    EXPECT_EQ(rig.session.log().size(), logged);
}

// The panic stays pending while the gyro recalibration and seven self-tests fill the eight-entry
// queue; restore-defaults then drops the oldest, the recalibration, without adding a log line.
TEST(ConfigSession, NinthWaitingRequestDropsTheOldestSilently) {
    SessionRig rig;
    rig.connect();
    // Silenced only after the handshake, so the panic below stays pending and later actions have
    // to queue.
    rig.device.setSilent(true);
    rig.session.perform(VeltoAction::panic, rig.now()); // stays pending
    rig.session.perform(VeltoAction::recalibrateGyro, rig.now());
    for (int i = 0; i < 7; ++i) {
        rig.session.perform(VeltoAction::ledSelfTest, rig.now());
    }
    const std::size_t logged = rig.session.log().size();
    rig.session.perform(VeltoAction::restoreDefaults, rig.now());

    ASSERT_EQ(rig.session.queue().size(), ConfigSession::maxQueue);
    EXPECT_EQ(rig.session.queue().front(), Request::action(VeltoAction::ledSelfTest));
    EXPECT_EQ(rig.session.queue().back(), Request::action(VeltoAction::restoreDefaults));
    EXPECT_EQ(rig.session.pending()->request, Request::action(VeltoAction::panic));
    EXPECT_EQ(rig.session.log().size(), logged);
}

// Ids run 1 to 127 and then wrap to 1, never using 0, and the counter survives reconnects. The
// first handshake with two extra pages uses ids 1 to 4, the 126 panics use 5 to 127 and then 1 to
// 3, and the reconnect's hello and reads take 4 to 7, making 137 frames in all.
TEST(ConfigSession, IdsRunFrom1To127AndKeepCountingAcrossReconnects) {
    SessionRig rig(withCapabilities(0x30));
    rig.connect();                  // ids 1 to 4
    for (int i = 0; i < 126; ++i) { // ids 5 to 127, then 1 to 3
        rig.session.perform(VeltoAction::panic, rig.now());
        rig.run(0.02);
    }
    ASSERT_EQ(rig.sent.size(), 130u);
    rig.connect(); // the count goes on: hello 4, then the reads 5 to 7
    std::vector<int> ids;
    for (const auto& bytes : rig.sent) {
        // Byte 6 of each sent frame is read as its request id.
        ids.push_back(bytes[6]);
    }
    std::vector<int> expected;
    for (int id = 1; id <= 127; ++id) {
        expected.push_back(id);
    }
    expected.insert(expected.end(), {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(ids, expected);
    // sentSince(130) skips the first 130 frames, so the reconnect must begin with a hello.
    EXPECT_EQ(rig.sentSince(130)[0], "hello");
}

// A restart is reported only for the first hello after the boot id changes: false on the first
// hello and on a repeated boot, true once the fake restarts with boot 77, and false again on the
// next hello from that boot.
TEST(ConfigSession, NewBootIdMarksTheInstrumentAsRestarted) {
    SessionRig rig;
    rig.connect();
    EXPECT_FALSE(rig.session.deviceRestarted()) << "the first hello after start-up";
    rig.connect();
    EXPECT_FALSE(rig.session.deviceRestarted()) << "same boot";

    DeviceConfig changed;
    changed.set(VeltoParam::channel, 5);
    ASSERT_TRUE(rig.session.apply(changed, rig.now()));
    rig.run(0.1);
    rig.device.restart(77);
    rig.session.disconnect(rig.now());
    EXPECT_EQ(rig.session.acknowledged(), changed) << "kept while disconnected";

    rig.connect();
    EXPECT_TRUE(rig.session.deviceRestarted());
    // The reconnect reads back the restarted device's defaults, replacing the acknowledged edit.
    EXPECT_EQ(rig.session.acknowledged(), DeviceConfig()) << "the restart lost the edit";
    EXPECT_EQ(rig.session.hello()->bootID, 77);
    rig.connect();
    EXPECT_FALSE(rig.session.deviceRestarted());
}

// A refusal's detail byte appears as a parameter name when it names one (21 and 1 here), as a
// number when it does not (60), and not at all for code 3; an unlisted code reads "unknown".
TEST(ConfigSession, DeviceErrorTextsNameTheRequestCodeAndParameter) {
    struct Case {
        std::uint8_t code;
        std::uint8_t detail;
        const char* text;
    };
    const Case cases[] = {
        {5, 21, "MIDI panic: device error 5 (value out of range), parameter tilt_span_deg"},
        {4, 60, "MIDI panic: device error 4 (unknown parameter), parameter 60"},
        {8, 1, "MIDI panic: device error 8 (parameter repeated in one request), parameter channel"},
        {3, 21, "MIDI panic: device error 3 (malformed request length)"},
        {42, 1, "MIDI panic: device error 42 (unknown)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SessionRig rig;
        rig.connect();
        rig.device.refuseNext(MessageType::action, c.code, c.detail);
        rig.session.perform(VeltoAction::panic, rig.now());
        rig.session.perform(VeltoAction::ledSelfTest, rig.now());
        rig.run(0.015);
        EXPECT_EQ(rig.lastLog().text, c.text);
        EXPECT_TRUE(rig.lastLog().isError);
        // Outside the handshake a refusal is only logged; the next request goes out.
        EXPECT_TRUE(rig.session.isReady());
        EXPECT_EQ(rig.session.pending()->request, Request::action(VeltoAction::ledSelfTest));
    }
}

// A bare session whose send callback always reports success, so frames are fed in by hand at
// chosen times.
TEST(ConfigSession, ConfigReplyMergesOnlyItsPageIntoWhatWasAcknowledged) {
    ConfigSession session(1.0, [](std::span<const std::uint8_t>) { return true; });
    session.connect(0.0); // the hello waits with id 1
    // A hello offering pages 0 and 1: the read of page 0 waits with id 2, that of page 1 behind.
    session.receive(
        test::veltoFrame(MessageType::helloReply, 1, {1, 0, 5, 0, 0, 0x10, 64, 41, 0, 0, 9, 0, 1}),
        0.05);
    DeviceConfig page1;
    page1.set(VeltoParam::mode, 2);
    page1.set(VeltoParam::gestureBaseNote, 100);
    std::vector<std::uint8_t> payload = {0x00, 0x07, 0x01};
    // Each parameter of page 1 is encoded as its raw id and then its value split into two 7-bit
    // bytes, high first, so 100 becomes 0, 100 and 200 would become 1, 72.
    for (VeltoParam p : VeltoParams::params(1)) {
        payload.insert(payload.end(),
                       {rawValue(p), std::uint8_t(page1[p] >> 7), std::uint8_t(page1[p] & 0x7F)});
    }
    session.receive(test::veltoFrame(MessageType::config, 2, payload), 0.1);

    EXPECT_EQ(session.acknowledged(), page1) << "page 1 from the reply, pages 0 and 2 defaults";
    EXPECT_EQ(session.generation(), 7);
    // Only page 1 counts as received, which is why the session is still handshaking.
    EXPECT_EQ(session.receivedPages(), (std::set<int>{1}));
    EXPECT_EQ(session.phase(), Phase::handshaking()) << "page 0 is still missing";
}

// The logged round trip is rounded half away from zero: a reply at 62.5 ms logs 63 ms, and one at
// 62.4 ms logs 62 ms.
TEST(ConfigSession, RoundTripIsRoundedHalfAwayFromZero) {
    const std::pair<double, const char*> cases[] = {
        {0.0625, "handshake: firmware 0.5.0, protocol v1, 63 ms"}, // 62.5 ms exactly
        {0.0624, "handshake: firmware 0.5.0, protocol v1, 62 ms"},
    };
    for (const auto& [at, text] : cases) {
        SCOPED_TRACE(text);
        ConfigSession session(1.0, [](std::span<const std::uint8_t>) { return true; });
        session.connect(0.0);
        session.receive(
            test::veltoFrame(MessageType::helloReply, 1, {1, 0, 5, 0, 0, 0, 64, 41, 0, 0, 9, 0, 1}),
            at);
        // Entry 0 is the "HELLO sent" line, so entry 1 is the line logged for the hello reply.
        EXPECT_EQ(session.log()[1].text, text);
    }
}

// A disconnect clears live state (status and stream rate) but keeps the hello, the acknowledged
// settings and the record of all three pages received.
TEST(ConfigSession, DisconnectKeepsWhatTheInstrumentLastReported) {
    SessionRig rig;
    rig.connect();
    rig.tickFor(0.5, 50, true);
    ASSERT_TRUE(rig.session.status());
    ASSERT_EQ(rig.session.telemetryRate(), 50);
    rig.session.disconnect(rig.now());

    EXPECT_EQ(rig.session.phase(), Phase::disconnected());
    EXPECT_EQ(rig.lastLog(), (ConfigSession::LogEntry{rig.now(), "disconnected", false}));
    EXPECT_FALSE(rig.session.status());
    EXPECT_FALSE(rig.session.telemetryRate());
    EXPECT_TRUE(rig.session.hello());
    EXPECT_TRUE(rig.session.acknowledged());
    EXPECT_EQ(rig.session.receivedPages().size(), 3u);
}

// Each disconnect adds one entry stamped with the time it was given; after 101 of them the oldest
// is dropped, leaving maxLog entries timed 2 to 101.
TEST(ConfigSession, LogKeepsTheNewestHundredEntries) {
    SessionRig rig;
    for (int i = 1; i <= 101; ++i) {
        rig.session.disconnect(i);
    }
    ASSERT_EQ(rig.session.log().size(), ConfigSession::maxLog);
    EXPECT_EQ(rig.session.log().front().time, 2);
    EXPECT_EQ(rig.session.log().back().time, 101);
}

} // namespace
} // namespace veltoria
