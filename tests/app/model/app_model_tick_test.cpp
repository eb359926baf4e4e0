#include "tests/app/support/app_model_rig.h"

#include <QSignalSpy>
#include <QTest>

namespace veltoria {

using Kind = ConfigSession::Phase::Kind;
using MessageType = VeltoProtocol::MessageType;
using test::AppModelRig;
using test::FakeVeltoInstrument;
using EditTarget = SoundEditing::EditTarget;

namespace {

// The same sound as `config` with another base note: an edit on page 0.
DeviceConfig edited(DeviceConfig config, int baseNote) {
    config.set(VeltoParam::baseNote, baseNote);
    return config;
}

} // namespace

class AppModelTickTest : public QObject {
    Q_OBJECT

private slots:
    void theStreamRateFollowsWhatIsOnScreen_data() {
        QTest::addColumn<bool>("instrument");
        QTest::addColumn<bool>("appMIDI");
        QTest::addColumn<bool>("sensors");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("hardware");
        QTest::addColumn<int>("expected"); // 0: no stream
        QTest::newRow("instrument page beats the sensors at 25 Hz")
            << true << false << true << true << false << 100;
        QTest::newRow("application MIDI with nothing on screen")
            << false << true << false << true << false << 100;
        QTest::newRow("sensors visible and live") << false << false << true << true << true << 25;
        QTest::newRow("sensors not live, hardware list")
            << false << false << true << false << true << 10;
        QTest::newRow("hardware list only") << false << false << false << true << true << 10;
        QTest::newRow("nothing on screen") << false << false << false << true << false << 0;
    }
    void theStreamRateFollowsWhatIsOnScreen() {
        QFETCH(bool, instrument);
        QFETCH(bool, appMIDI);
        QFETCH(bool, sensors);
        QFETCH(bool, live);
        QFETCH(bool, hardware);
        QFETCH(int, expected);
        AppModelRig rig;
        rig.startConnected();
        // Every row starts from a running stream, so "none" shows that it is stopped.
        rig.model->setHardwareVisible(true);
        rig.run(0.5);
        QCOMPARE(rig.device.streamRate(), 10);

        rig.model->setTelemetryRateHz(25);
        rig.model->appInstrument().setInstrumentVisible(instrument);
        rig.model->appInstrument().setInstrumentMIDI(appMIDI);
        rig.model->setSensorsVisible(sensors);
        rig.model->setSensorsLive(live);
        rig.model->setHardwareVisible(hardware);
        rig.run(0.5);
        QCOMPARE(rig.device.streamRate(), expected);
    }

    void aBusyTickAnnouncesOnceAndAQuietOneNotAtAll() {
        AppModelRig rig;
        rig.startConnected();
        // The 100 Hz stream, the views' clock and notes for the monitor, all at once.
        rig.model->appInstrument().setInstrumentVisible(true);
        rig.model->setSensorsVisible(true);
        int model = 0;
        QObject::connect(rig.model.get(), &AppModel::changed, [&] { ++model; });
        for (int i = 0; i < 60; ++i) {
            rig.play({0x90, 60, 100, 0x80, 60, 0});
            rig.scheduler.advance(AppModelRig::period);
            rig.main.drain(); // replies: each configuration message is its own announcement
            model = 0;
            rig.model->tick();
            QCOMPARE(model, 1);
        }
        QVERIFY(rig.model->liveTelemetry().framesReceived() > 100);

        // Without an instrument nothing changes from tick to tick, and nothing is announced.
        AppModelRig idle;
        idle.start();
        idle.run(1.5);
        QSignalSpy quiet(idle.model.get(), &AppModel::changed);
        idle.run(3.0);
        QCOMPARE(quiet.count(), 0);
    }

    void theStatusIsPolledEveryTwoSeconds() {
        AppModelRig rig;
        rig.startConnected();
        rig.run(6.5);
        std::vector<double> times;
        for (const auto& r : rig.requests) {
            if (r.type() == MessageType::getStatus) {
                times.push_back(r.time);
            }
        }
        QCOMPARE(times.size(), std::size_t(4));
        for (std::size_t i = 1; i < times.size(); ++i) {
            QVERIFY(times[i] - times[i - 1] >= 2.0);
            QVERIFY(times[i] - times[i - 1] < 2.0 + 2 * AppModelRig::period);
        }
    }

    void requestsTheTickSendsOrDropsRaiseTheRevision() {
        AppModelRig rig;
        rig.startConnected();
        const int revision = rig.model->sessionRevision();
        rig.model->setHardwareVisible(true);
        rig.model->tick(); // sends the stream request
        QCOMPARE(rig.model->sessionRevision(), revision + 1);
        rig.model->tick(); // still waiting: nothing changed
        QCOMPARE(rig.model->sessionRevision(), revision + 1);
        rig.clock.advance(1.1);
        rig.model->tick(); // the unanswered request is dropped
        QCOMPARE(rig.model->sessionRevision(), revision + 2);
        QVERIFY(!rig.model->session().pending());
    }

    void aPausedMonitorDropsEventsForGood() {
        AppModelRig rig;
        rig.startConnected();
        rig.play({0x90, 60, 100});
        rig.step();
        QCOMPARE(rig.model->monitor().total, 1LL);
        QVERIFY(rig.model->monitor().rate > 0);

        rig.model->setMonitorPaused(true);
        rig.play({0x90, 62, 100, 0x80, 62, 0});
        rig.step();
        rig.model->setMonitorPaused(false);
        rig.step();
        QCOMPARE(rig.model->monitor().total, 1LL);

        // The rate falls to zero a second after the last event, with nothing applied.
        rig.run(1.1);
        QCOMPARE(rig.model->monitor().rate, 0.0);
    }

    void liveApplyPlaysTheDraftWhenItsEditorMayShowIt_data() {
        QTest::addColumn<bool>("liveApply");
        QTest::addColumn<int>("target"); // an EditTarget::Kind
        QTest::addColumn<bool>("mappingOpen");
        QTest::addColumn<bool>("applied");
        using K = EditTarget::Kind;
        QTest::newRow("current sound, sound page open") << true << int(K::current) << true << true;
        QTest::newRow("current sound from Home") << true << int(K::current) << false << false;
        QTest::newRow("built-in from anywhere") << true << int(K::builtIn) << false << true;
        QTest::newRow("new preset from anywhere") << true << int(K::newPreset) << false << true;
        QTest::newRow("live apply off") << false << int(K::builtIn) << true << false;
    }
    void liveApplyPlaysTheDraftWhenItsEditorMayShowIt() {
        QFETCH(bool, liveApply);
        QFETCH(int, target);
        QFETCH(bool, mappingOpen);
        QFETCH(bool, applied);
        AppModelRig rig;
        rig.settings.setBool("liveApply", liveApply);
        rig.startConnected();
        const auto kind = EditTarget::Kind(target);
        rig.model->sound().setEditing({kind, kind == EditTarget::Kind::builtIn ? "pad" : ""});
        if (mappingOpen) {
            rig.model->setSettingsPath({SettingsPage::mapping});
        }
        rig.model->sound().setDraft(edited(rig.model->sound().draft(), 60));
        rig.run(0.5);
        QCOMPARE(rig.count(MessageType::setConfig), applied ? 1 : 0);
        QCOMPARE(rig.device.settings()[VeltoParam::baseNote], applied ? 60 : 48);
    }

    void liveApplyWaitsForTheEditToRest() {
        AppModelRig rig;
        rig.startConnected();
        rig.model->setSettingsPath({SettingsPage::connection, SettingsPage::mapping});
        rig.model->sound().setDraft(edited(rig.model->sound().draft(), 61));
        const int revision = rig.model->sessionRevision();
        rig.clock.advance(0.11);
        rig.model->tick();
        QCOMPARE(rig.count(MessageType::setConfig), 0);
        rig.clock.advance(0.02);
        rig.model->tick();
        QCOMPARE(rig.count(MessageType::setConfig), 1);
        QVERIFY(rig.model->sessionRevision() > revision);
        // Nothing more goes out once the instrument confirmed it.
        rig.run(0.5);
        QCOMPARE(rig.count(MessageType::setConfig), 1);
    }

    void aRefusedDraftIsNotAppliedAgainUntilItChanges() {
        // The instrument refusing a write used to get the same draft about 29 times a second,
        // for good, with the activity log filling up with the same error.
        AppModelRig rig;
        rig.device.refuseNext(MessageType::setConfig, 5, rawValue(VeltoParam::baseNote),
                              FakeVeltoInstrument::Times::always);
        rig.startConnected();
        rig.model->sound().setEditing(EditTarget::newPreset());
        rig.model->sound().setDraft(edited(rig.model->sound().draft(), 60));
        rig.run(3.0);
        QCOMPARE(rig.count(MessageType::setConfig), 1);
        QCOMPARE(rig.model->session().log().back().text,
                 std::string("apply settings: device error 5 (value out of range), parameter "
                             "base_note"));

        // The next edit goes out once; so does an explicit apply of a refused draft.
        rig.model->sound().setDraft(edited(rig.model->sound().draft(), 62));
        rig.run(1.0);
        QCOMPARE(rig.count(MessageType::setConfig), 2);
        rig.model->sound().applyDraft();
        rig.run(1.0);
        QCOMPARE(rig.count(MessageType::setConfig), 3);
        QVERIFY(rig.model->session().isReady());
    }

    void unsentEditsSurviveAConfirmationWhileTheDraftFollowsOtherwise_data() {
        QTest::addColumn<bool>("unsentEdit");
        QTest::newRow("draft with unsent edits stays") << true;
        QTest::newRow("untouched draft follows") << false;
    }
    void unsentEditsSurviveAConfirmationWhileTheDraftFollowsOtherwise() {
        QFETCH(bool, unsentEdit);
        AppModelRig rig;
        rig.settings.setBool("liveApply", false);
        rig.startConnected();
        rig.model->sound().setDraft(edited(rig.model->sound().draft(), 60));
        rig.model->sound().applyDraft();
        rig.run(0.5);
        QCOMPARE(rig.model->session().acknowledged()->operator[](VeltoParam::baseNote), 60);

        DeviceConfig edit = rig.model->sound().draft();
        edit.set(VeltoParam::channel, 3);
        if (unsentEdit) {
            rig.model->sound().setDraft(edit);
        }
        // Restoring the defaults confirms page 0 anew, base note 48 included.
        QVERIFY(rig.model->session().perform(VeltoAction::restoreDefaults, rig.clock.now()));
        rig.run(0.5);
        QCOMPARE(rig.model->session().acknowledged(), std::optional(DeviceConfig()));
        QCOMPARE(rig.model->sound().draft(), unsentEdit ? edit : DeviceConfig());
    }

    void theHandshakeReplacesAnEditedDraft() {
        AppModelRig rig;
        rig.settings.setBool("autoConnect", false);
        rig.plugInMIDI();
        rig.start();
        rig.model->sound().setDraft(edited(rig.model->sound().draft(), 70));
        rig.model->connectConfig();
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::ready);
        QCOMPARE(rig.model->sound().draft(), rig.device.settings());
    }

    void theTimerQueuesTicksThatStopWithTheModel() {
        AppModelRig rig;
        rig.plugInUSB(7);
        rig.start(true);
        QVERIFY(!rig.model->usb().info);
        QTRY_VERIFY(rig.main.pending() > 0);
        rig.main.drain();
        QVERIFY(rig.model->usb().info); // the tick ran and scanned USB

        QTRY_VERIFY(rig.main.pending() > 0);
        rig.model.reset();
        QVERIFY(rig.main.drain() >= 1); // the queued tick finds no model and does nothing
    }

    void aTickNeverReentersItself() {
        AppModelRig rig;
        rig.startConnected();
        int depth = 0;
        int deepest = 0;
        QObject::connect(rig.model.get(), &AppModel::changed, [&] {
            ++depth;
            deepest = std::max(deepest, depth);
            rig.model->tick();
            --depth;
        });
        rig.play({0x90, 60, 100});
        rig.model->tick(); // announces the note, so the handler runs while the tick ends
        QCOMPARE(deepest, 1);
    }
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::AppModelTickTest)
#include "app_model_tick_test.moc"
