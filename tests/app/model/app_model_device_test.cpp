/*
 * Checks sensor telemetry, the hardware summary, MIDI hits, actions and the stored switches of the
 * application model through the same AppModelRig, with a simulated instrument sending frames,
 * notes and replies. The tests pause and resume the published telemetry and check that a new boot
 * ID in the hello clears history. They set the clock to age frames, decode note bytes into
 * DeviceLink::Hit values under the confirmed or draft sound, and check that actions and Bluetooth
 * switches reach the instrument only through a ready session and raise sessionRevision.
 */
#include "tests/app/support/app_model_rig.h"

#include <QSignalSpy>
#include <QTest>

namespace veltoria {

using Kind = ConfigSession::Phase::Kind;
using MessageType = VeltoProtocol::MessageType;
using test::AppModelRig;
using Hit = DeviceLink::Hit;
using Bytes = std::vector<std::uint8_t>;

} // namespace veltoria

// QTest data columns need their types registered as Qt metatypes;
// notesOfTheInstrumentBecomeHits_data uses both of these.
Q_DECLARE_METATYPE(veltoria::DeviceConfig)
Q_DECLARE_METATYPE(std::optional<veltoria::DeviceLink::Hit>)

namespace veltoria {

namespace {

// Builds a configuration by setting each parameter/value pair in the order given; an empty list
// gives a default DeviceConfig.
DeviceConfig with(std::initializer_list<ParamValue> values) {
    DeviceConfig config;
    for (const auto& [param, value] : values) {
        config.set(param, value);
    }
    return config;
}

} // namespace

class AppModelDeviceTest : public QObject {
    Q_OBJECT

private slots:
    // telemetry() is the published view and liveTelemetry() the running count. Pausing records 5
    // as framesAtPause and freezes telemetry at 5 while live reaches 8. Resuming publishes 8 at
    // once without a step. Resetting while paused zeroes all three and announces changed.
    void pausingFreezesThePublishedHistoryAndResumingCatchesUp() {
        AppModelRig rig;
        rig.startConnected();
        rig.sendFrames(5);
        rig.step();
        QCOMPARE(rig.model->link().telemetry().framesReceived(), std::int64_t(5));

        rig.model->link().setSensorsPaused(true);
        QCOMPARE(rig.model->link().framesAtPause(), std::int64_t(5));
        rig.sendFrames(3);
        rig.step();
        QCOMPARE(rig.model->link().liveTelemetry().framesReceived(), std::int64_t(8));
        QCOMPARE(rig.model->link().telemetry().framesReceived(), std::int64_t(5));

        rig.model->link().setSensorsPaused(false);
        QCOMPARE(rig.model->link().telemetry().framesReceived(), std::int64_t(8));

        rig.model->link().setSensorsPaused(true);
        QSignalSpy changed(&rig.model->link(), &DeviceLink::changed);
        rig.model->link().resetSensors();
        QVERIFY(changed.count() > 0);
        QCOMPARE(rig.model->link().telemetry().framesReceived(), std::int64_t(0));
        QCOMPARE(rig.model->link().liveTelemetry().framesReceived(), std::int64_t(0));
        QCOMPARE(rig.model->link().framesAtPause(), std::int64_t(0));
    }

    // On the first hello there is no earlier boot, so the 3 frames stay. A reconnect to the same
    // boot 1 keeps them too. Only a reconnect that reports boot 2 clears them.
    void aRestartedInstrumentClearsTheSensorHistory_data() {
        QTest::addColumn<bool>("connectedBefore");
        QTest::addColumn<int>("bootID");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("first hello") << false << 1 << false;
        QTest::newRow("same boot") << true << 1 << false;
        QTest::newRow("new boot") << true << 2 << true;
    }
    void aRestartedInstrumentClearsTheSensorHistory() {
        QFETCH(bool, connectedBefore);
        QFETCH(int, bootID);
        QFETCH(bool, cleared);
        AppModelRig rig;
        rig.settings.setBool("autoConnect", false);
        rig.plugInMIDI();
        rig.start();
        if (connectedBefore) {
            rig.model->link().connectConfig();
            rig.run(0.5);
            QCOMPARE(rig.phase(), Kind::ready);
        }
        // Restarts only when the row's boot ID differs from the current one, so rows with boot 1
        // keep the instrument as it is.
        if (bootID != rig.device.setup().bootID) {
            rig.device.restart(bootID);
        }
        // Frames that arrive between connecting and the hello show what the hello clears.
        rig.device.delayNextReply(0.5, MessageType::hello);
        rig.model->link().connectConfig();
        rig.sendFrames(3);
        rig.step();
        // The 3 frames are counted while the hello is still held back, before the session becomes
        // ready.
        QCOMPARE(rig.model->link().telemetry().framesReceived(), std::int64_t(3));
        rig.run(1.0);
        QCOMPARE(rig.phase(), Kind::ready);
        QCOMPARE(rig.model->link().telemetry().framesReceived(), std::int64_t(cleared ? 0 : 3));
    }

    // 1.9 s must still count as fresh and 2.0 s must not, so a frame aged exactly 2 s is left out.
    void theHardwareSummaryTakesOnlyAFreshFrame_data() {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("included");
        QTest::newRow("1.9 s old") << 1.9 << true;
        QTest::newRow("2.0 s old") << 2.0 << false;
    }
    void theHardwareSummaryTakesOnlyAFreshFrame() {
        QFETCH(double, age);
        QFETCH(bool, included);
        AppModelRig rig;
        rig.startConnected();
        // Whole seconds keep the age exact.
        rig.clock.set(1010.0);
        rig.sendFrames(1);
        // The first tick takes in the frame at 1010 s; the second tick, after the clock moves by
        // age, judges it.
        rig.model->tick();
        rig.clock.set(1010.0 + age);
        rig.model->tick(); // the tick notices the frame's age
        const HardwareSummary summary = rig.model->link().hardware();
        QVERIFY(summary.connected);
        QCOMPARE(summary.transport, std::string("USB"));
        // motionCalibrated comes from the frame only when that frame is fresh.
        QCOMPARE(summary.motionCalibrated.has_value(), included);
    }

    void aHandshakingSessionGivesNoHelloButItsLastStatus() {
        AppModelRig rig;
        rig.startConnected();
        rig.run(2.5); // the first status arrives
        QVERIFY(rig.model->link().session().status());
        rig.device.delayNextReply(1.0, MessageType::hello);
        // The reconnection's hello is held back for a second, so the session is still handshaking
        // when the summary is read.
        rig.model->link().connectConfig();
        QCOMPARE(rig.phase(), Kind::handshaking);
        const HardwareSummary summary = rig.model->link().hardware();
        QVERIFY(!summary.connected);
        QVERIFY(!summary.firmware);
        // The summary reports not connected, no firmware and the USB transport, and it carries the
        // status received earlier. The full comparison also requires every other field to be empty
        // or false.
        QCOMPARE(summary, HardwareSummary(std::nullopt, std::nullopt, std::nullopt, "USB", false,
                                          {}, rig.model->link().session().status()));
    }

    void notesOfTheInstrumentBecomeHits_data() {
        QTest::addColumn<DeviceConfig>("sound");
        QTest::addColumn<Bytes>("notes");
        QTest::addColumn<std::optional<Hit>>("expected");
        // 0x92 is a note-on on zero-based channel 2, 0x99 a note-on on channel 9, 0x90 one on
        // channel 0, and 0x89 a note-off on channel 9. tiltStrike hears its channel 2 and ignores
        // percussion. With drums, notes 38 and 36 give down and left. sharedNote also sets
        // strikeNoteRight to 38, so that note has no single direction.
        const DeviceConfig tiltStrike = with({{VeltoParam::mode, 3},
                                              {VeltoParam::channel, 2},
                                              {VeltoParam::percussionEnabled, 1},
                                              {VeltoParam::strikeDirections, 4}});
        const DeviceConfig drums =
            with({{VeltoParam::percussionEnabled, 1}, {VeltoParam::strikeDirections, 4}});
        const DeviceConfig sharedNote = with({{VeltoParam::percussionEnabled, 1},
                                              {VeltoParam::strikeDirections, 4},
                                              {VeltoParam::strikeNoteRight, 38}});
        // The expected hit gets time 0; the test slot fills in the play time before comparing.
        const auto hit = [](std::optional<StrikeDirection> d, int note, int velocity) {
            return std::optional<Hit>(Hit{d, note, velocity, 0});
        };
        QTest::newRow("tilt-strike: a note on the sound's channel")
            << tiltStrike << Bytes{0x92, 64, 90} << hit(std::nullopt, 64, 90);
        QTest::newRow("tilt-strike: percussion is not consulted")
            << tiltStrike << Bytes{0x99, 38, 90} << std::optional<Hit>();
        QTest::newRow("percussion: one direction's note")
            << drums << Bytes{0x99, 38, 80} << hit(StrikeDirection::down, 38, 80);
        QTest::newRow("percussion: the last note of the batch wins")
            << drums << Bytes{0x99, 38, 80, 0x99, 36, 70} << hit(StrikeDirection::left, 36, 70);
        QTest::newRow("percussion: a shared note has no direction")
            << sharedNote << Bytes{0x99, 38, 80} << hit(std::nullopt, 38, 80);
        QTest::newRow("percussion: another channel")
            << drums << Bytes{0x90, 38, 80} << std::optional<Hit>();
        QTest::newRow("percussion off")
            << DeviceConfig() << Bytes{0x99, 38, 80} << std::optional<Hit>();
        // A note-on with velocity 0 and a true note-off both leave no hit.
        QTest::newRow("velocity 0 is a note-off")
            << drums << Bytes{0x99, 38, 0, 0x89, 36, 64} << std::optional<Hit>();
    }
    void notesOfTheInstrumentBecomeHits() {
        QFETCH(DeviceConfig, sound);
        QFETCH(Bytes, notes);
        QFETCH(std::optional<Hit>, expected);
        AppModelRig rig;
        rig.settings.setBool("autoConnect", false);
        rig.plugInMIDI();
        rig.start();
        // Nothing confirmed yet: the draft's sound decides.
        rig.model->sound().setDraft(sound);
        rig.model->link().setMonitorPaused(true); // hits are noted during a pause too
        rig.play(notes);
        const double playedAt = rig.clock.now();
        rig.step();
        // The expected time is the clock reading taken just after play(), so lastHit is stamped
        // with the time the notes were played.
        if (expected) {
            expected->time = playedAt;
        }
        QCOMPARE(rig.model->link().lastHit(), expected);
    }

    // With liveApply off, the draft's percussion change is not sent, so the confirmed sound keeps
    // percussion off and a note on channel 9 gives no hit.
    void hitsAreJudgedByTheConfirmedSoundRatherThanTheDraft() {
        AppModelRig rig;
        rig.settings.setBool("liveApply", false);
        rig.startConnected();
        rig.model->sound().setDraft(with({{VeltoParam::percussionEnabled, 1}}));
        rig.play({0x99, 38, 80});
        rig.step();
        QVERIFY(!rig.model->link().lastHit()); // the instrument still plays with percussion off
    }

    void bluetoothSwitchesAskOnlyAReadyInstrument() {
        test::FakeVeltoInstrument::Setup setup;
        setup.variant |= VeltoProtocol::variantBLEMIDI;
        AppModelRig rig(setup);
        rig.settings.setBool("autoConnect", false);
        rig.startConnected();
        // Before any session is ready, setDiscoverable leaves sessionRevision at 0 and queues no
        // request.
        rig.model->link().setDiscoverable(true);
        QCOMPARE(rig.model->link().sessionRevision(), 0);
        QVERIFY(rig.requests.empty());

        rig.model->link().connectConfig();
        rig.run(0.5);
        const int revision = rig.model->link().sessionRevision();
        rig.model->link().setDiscoverable(true);
        rig.model->link().setBluetoothMIDI(false);
        // Once ready, each of the two switch calls raises the revision by one and sends one
        // action, even though the first sets the same value as before.
        QCOMPARE(rig.model->link().sessionRevision(), revision + 2);
        rig.run(0.5);
        QCOMPARE(rig.count(MessageType::action), 2);
    }

    void performQueuesOnlyWhatTheSessionAcceptsAndRaisesTheRevisionThen_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<VeltoAction>("action");
        QTest::addColumn<bool>("queued");
        // Panic in a ready session is queued. Panic after disconnectConfig is refused.
        // enterBootloader is refused even in a ready session.
        QTest::newRow("panic, ready") << true << VeltoAction::panic << true;
        QTest::newRow("panic, disconnected") << false << VeltoAction::panic << false;
        // The instrument's firmware does not report its board.
        QTest::newRow("bootloader without the board capability")
            << true << VeltoAction::enterBootloader << false;
    }
    void performQueuesOnlyWhatTheSessionAcceptsAndRaisesTheRevisionThen() {
        QFETCH(bool, connected);
        QFETCH(VeltoAction, action);
        QFETCH(bool, queued);
        AppModelRig rig;
        rig.startConnected();
        if (!connected) {
            rig.model->link().disconnectConfig();
        }
        const int revision = rig.model->link().sessionRevision();
        // perform returns whether it queued the action. The revision rises by one only then, and
        // after 0.2 s the instrument has received exactly that many such actions.
        QCOMPARE(rig.model->link().perform(action), queued);
        QCOMPARE(rig.model->link().sessionRevision(), revision + (queued ? 1 : 0));
        rig.run(0.2);
        QCOMPARE(rig.actionsSent(action), queued ? 1 : 0);
    }

    void pausingAnnouncesWithTheFrameCountAlreadyTaken() {
        AppModelRig rig;
        rig.startConnected();
        rig.sendFrames(4);
        rig.step();
        std::vector<std::int64_t> seen;
        QObject::connect(&rig.model->link(), &DeviceLink::changed,
                         [&] { seen.push_back(rig.model->link().framesAtPause()); });
        rig.model->link().setSensorsPaused(true);
        // The slot reads framesAtPause, so a single recorded 4 proves the count is taken before
        // setSensorsPaused announces.
        QCOMPARE(seen, std::vector<std::int64_t>{4});
    }

    void theTwoSwitchesReadTrueUnlessAFalseIsStored_data() {
        QTest::addColumn<int>("stored"); // -1 absent, 0 false, 1 true, 2 not a Boolean
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << -1 << true;
        QTest::newRow("false") << 0 << false;
        QTest::newRow("true") << 1 << true;
        QTest::newRow("not a Boolean") << 2 << true;
    }
    void theTwoSwitchesReadTrueUnlessAFalseIsStored() {
        QFETCH(int, stored);
        QFETCH(bool, expected);
        AppModelRig rig;
        // Both keys get the row's value. A stored integer 0 is not read as false, so only a stored
        // Boolean false turns a switch off.
        for (const char* key : {"autoConnect", "liveApply"}) {
            if (stored == 2) {
                rig.settings.values[key] = 0; // an integer
            } else if (stored >= 0) {
                rig.settings.setBool(key, stored == 1);
            }
        }
        rig.start();
        QCOMPARE(rig.model->autoConnect(), expected);
        QCOMPARE(rig.model->sound().liveApply(), expected);

        // Each switch is announced by the object it belongs to.
        QSignalSpy modelChanged(rig.model.get(), &AppModel::changed);
        QSignalSpy soundChanged(&rig.model->sound(), &SoundEditing::changed);
        rig.model->setAutoConnect(!expected);
        rig.model->sound().setLiveApply(!expected);
        // Each setter announces exactly once, on its own object, and the autoConnect change is
        // written back to the settings.
        QCOMPARE(modelChanged.count(), 1);
        QCOMPARE(soundChanged.count(), 1);
        QCOMPARE(rig.settings.boolValue("autoConnect"), std::optional(!expected));
        QCOMPARE(rig.model->sound().liveApply(), !expected);
    }
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::AppModelDeviceTest)
#include "app_model_device_test.moc"
