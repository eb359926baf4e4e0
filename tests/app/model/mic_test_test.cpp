/*
 * Qt tests for the microphone test model. Each test builds a MicTestRig around a fake instrument
 * reached through a pseudo-terminal port, flips MicTest's switches, feeds PCM frames through the
 * rig, and checks the status text, counters, audio output calls, the link's session revision and
 * the mic actions the instrument receives. The cases cover switching on and off, refusal when the
 * instrument is unconnected or lacks the mic or board bits, how each kind of link change ends the
 * test and whether it sends a stop, and a batch that reaches the main thread after a stop.
 */
#include "tests/app/support/mic_test_rig.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace veltoria {

using Kind = ConfigSession::Phase::Kind;
using test::AppModelRig;
using test::FakeVeltoInstrument;
using test::microphoneBoard;
using test::MicTestRig;

namespace {

// The refusal test expects this text both right after setTest and after three seconds of running,
// so the status must not be replaced later.
const std::string refusedText = "The connected firmware does not offer microphone test capture.";

/// What a row does to the running test.
using Change = std::function<void(MicTestRig&)>;

} // namespace

} // namespace veltoria

// The data-driven test stores a std::function in its rows, so QTest::addColumn and QFETCH need it
// registered; the macro sits outside the namespace.
Q_DECLARE_METATYPE(veltoria::Change)

namespace veltoria {

class MicTestTest : public QObject {
    Q_OBJECT

private slots:
    // Switching on must bump the revision once and emit one change from both MicTest and
    // DeviceLink, yet startMic is only sent on the next rig step.
    void switchingOnAsksTheInstrumentThenReadsAndPlaysItsPort() {
        MicTestRig t;
        QVERIFY(t.pty.ok());
        t.rig.startConnected();
        QCOMPARE(t.rig.phase(), Kind::ready);
        QVERIFY(!t.rig.model->link().hardware().microphoneOn);
        const int revision = t.rig.model->link().sessionRevision();
        QSignalSpy micChanged(&t.mic(), &MicTest::changed);
        QSignalSpy linkChanged(&t.rig.model->link(), &DeviceLink::changed);

        t.mic().setTest(true);
        QVERIFY(t.mic().wanted());
        QCOMPARE(t.mic().status(), "Listening on " + t.pty.port);
        QCOMPARE(t.rig.model->link().sessionRevision(), revision + 1);
        QCOMPARE(micChanged.count(), 1);
        QCOMPARE(linkChanged.count(), 1);
        QVERIFY(t.rig.model->link().hardware().microphoneOn);
        t.rig.step();
        QCOMPARE(t.rig.actionsSent(VeltoAction::startMic), 1);

        // 16384 / 32768 gives the expected level 0.5, and the dropped flag counts one drop. The
        // frame sets no rate, but 16000 is reported.
        t.stream({{.samples = {16384, -8192}, .flags = PcmStream::flagDropped}});
        QCOMPARE(t.mic().frames(), std::int64_t(1));
        QCOMPARE(t.mic().dropped(), std::int64_t(1));
        QCOMPARE(t.mic().sampleRate(), std::int64_t(16000));
        QCOMPARE(t.mic().level(), 0.5F);
        QVERIFY(t.rig.audio.pushed.empty()); // nothing is played until asked

        t.mic().setPlaythrough(true);
        QVERIFY(t.mic().playthrough());
        // With playthrough on, -32768 is pushed as -1.0 and the output opens at this frame's own
        // 22050 rate.
        t.stream({{.samples = {-32768}, .sampleRate = 22050}});
        QCOMPARE(t.rig.audio.starts, std::vector<double>{22050});
        QCOMPARE(t.rig.audio.pushed, std::vector<std::vector<float>>{{-1.0F}});
        QCOMPARE(t.mic().level(), 1.0F);
        QCOMPARE(t.mic().waveform().size(), std::size_t(2));

        const int revisionOn = t.rig.model->link().sessionRevision();
        // Switching off stops the output once and clears status and level, but keeps the frame
        // count; stopMic goes out on the next step.
        t.mic().setTest(false);
        QVERIFY(!t.mic().wanted());
        QCOMPARE(t.mic().status(), std::string());
        QCOMPARE(t.mic().level(), 0.0F);
        QCOMPARE(t.rig.audio.stops, 1);
        QCOMPARE(t.mic().frames(), std::int64_t(2)); // the counters stay for the panel
        QCOMPARE(t.rig.model->link().sessionRevision(), revisionOn + 1);
        QVERIFY(!t.rig.model->link().hardware().microphoneOn);
        t.rig.step();
        QCOMPARE(t.rig.actionsSent(VeltoAction::stopMic), 1);
    }

    // Each connected row clears one bit of the microphone board setup: variantMic from the variant
    // or capBoard from the capabilities.
    void aStartTheSessionCannotSendSnapsBack_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<std::uint8_t>("variant");
        QTest::addColumn<std::uint8_t>("capabilities");
        const FakeVeltoInstrument::Setup mic = microphoneBoard();
        const auto noBoard = static_cast<std::uint8_t>(mic.capabilities & ~VeltoProtocol::capBoard);
        const auto noMic = static_cast<std::uint8_t>(mic.variant & ~VeltoProtocol::variantMic);
        QTest::newRow("not connected") << false << mic.variant << mic.capabilities;
        QTest::newRow("no microphone fitted") << true << noMic << mic.capabilities;
        QTest::newRow("firmware without board actions") << true << mic.variant << noBoard;
    }
    void aStartTheSessionCannotSendSnapsBack() {
        QFETCH(bool, connected);
        QFETCH(std::uint8_t, variant);
        QFETCH(std::uint8_t, capabilities);
        FakeVeltoInstrument::Setup setup = microphoneBoard();
        setup.variant = variant;
        setup.capabilities = capabilities;
        MicTestRig t(setup);
        if (connected) {
            t.rig.startConnected();
            QCOMPARE(t.rig.phase(), Kind::ready);
        } else {
            t.rig.start();
        }
        const int revision = t.rig.model->link().sessionRevision();

        t.mic().setTest(true);
        QVERIFY(!t.mic().wanted());
        QCOMPARE(t.mic().status(), refusedText);
        // A refusal still bumps the revision by one even though wanted stays false.
        QCOMPARE(t.rig.model->link().sessionRevision(), revision + 1);
        // Three seconds of running gives any delayed start request time to appear; none may.
        t.rig.run(3.0);
        QCOMPARE(t.rig.actionsSent(VeltoAction::startMic), 0);
        QCOMPARE(t.mic().status(), refusedText); // no check for data ever runs
    }

    // Rows that replace the link expect no stopMic, while the user's Disconnect and choosing
    // another port each expect exactly one.
    void aNewLinkStopsTheTestQuietlyAndTheUsersDisconnectAsksToStop_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("stopRequests");
        QTest::newRow("connected again")
            << Change([](MicTestRig& t) { t.rig.model->link().connectConfig(); }) << 0;
        QTest::newRow("another board on USB") << Change([](MicTestRig& t) {
            t.rig.plugInUSB(2, t.pty.port);
            t.rig.run(1.1);
        }) << 0;
        QTest::newRow("the user's Disconnect")
            << Change([](MicTestRig& t) { t.rig.model->link().disconnectConfig(); }) << 1;
        QTest::newRow("another configuration port chosen") << Change([](MicTestRig& t) {
            t.rig.model->link().setConfigDestinationID(AppModelRig::port1Destination);
        }) << 1;
    }
    void aNewLinkStopsTheTestQuietlyAndTheUsersDisconnectAsksToStop() {
        QFETCH(Change, change);
        QFETCH(int, stopRequests);
        MicTestRig t;
        t.rig.startConnected();
        t.mic().setTest(true);
        t.mic().setPlaythrough(true);
        t.stream({{.samples = {9000}}});
        QVERIFY(t.mic().level() > 0);
        QVERIFY(t.rig.audio.rate.has_value());
        t.answerPending();
        const int revision = t.rig.model->link().sessionRevision();

        change(t);
        QVERIFY(!t.mic().wanted());
        QCOMPARE(t.mic().status(), std::string());
        QCOMPARE(t.mic().level(), 0.0F);
        // An empty rate means the audio output was closed.
        QVERIFY(!t.rig.audio.rate.has_value());
        QVERIFY(t.rig.model->link().sessionRevision() > revision);
        QCOMPARE(t.rig.actionsSent(VeltoAction::stopMic), stopRequests);

        // Frames the board still sends are no longer read.
        QVERIFY(t.pty.send(test::pcmStream({{.samples = {100}}})));
        t.rig.run(0.2);
        // The count stays at the one frame streamed before the change.
        QCOMPARE(t.mic().frames(), std::int64_t(1));
    }

    // A batch read on the reader thread is already posted when connectConfig stops the test;
    // draining afterwards must drop it. Playthrough is on, so an applied batch would have reopened
    // the output.
    void framesReadBeforeAStopAreNotAppliedAfterIt() {
        MicTestRig t;
        t.rig.startConnected();
        t.mic().setTest(true);
        t.mic().setPlaythrough(true);
        QVERIFY(t.pty.send(test::pcmStream({{.samples = {20000}}})));
        QVERIFY(t.rig.main.waitForPost()); // the batch is on its way to the main thread

        t.rig.model->link().connectConfig();
        t.rig.main.drain();
        QCOMPARE(t.mic().frames(), std::int64_t(0));
        QCOMPARE(t.mic().level(), 0.0F);
        QVERIFY(t.rig.audio.starts.empty()); // the output was not opened again
    }
};

} // namespace veltoria

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// lives in this .cpp file.
QTEST_GUILESS_MAIN(veltoria::MicTestTest)
#include "mic_test_test.moc"
