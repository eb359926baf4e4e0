#include "tests/app/support/app_model_rig.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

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
        rig.model->link().setHardwareVisible(true);
        rig.run(0.5);
        QCOMPARE(rig.device.streamRate(), 10);

        rig.model->link().setTelemetryRateHz(25);
        rig.model->appInstrument().setInstrumentVisible(instrument);
        rig.model->appInstrument().setInstrumentMIDI(appMIDI);
        rig.model->link().setSensorsVisible(sensors);
        rig.model->link().setSensorsLive(live);
        rig.model->link().setHardwareVisible(hardware);
        rig.run(0.5);
        QCOMPARE(rig.device.streamRate(), expected);
    }

    void aBusyTickAnnouncesOnceAndAQuietOneNotAtAll() {
        AppModelRig rig;
        rig.startConnected();
        // The 100 Hz stream, the views' clock and notes for the monitor, all at once.
        rig.model->appInstrument().setInstrumentVisible(true);
        rig.model->link().setSensorsVisible(true);
        int link = 0;
        QObject::connect(&rig.model->link(), &DeviceLink::changed, [&] { ++link; });
        for (int i = 0; i < 60; ++i) {
            rig.play({0x90, 60, 100, 0x80, 60, 0});
            rig.scheduler.advance(AppModelRig::period);
            rig.main.drain(); // replies: each configuration message is its own announcement
            link = 0;
            rig.model->tick();
            QCOMPARE(link, 1);
        }
        QVERIFY(rig.model->link().liveTelemetry().framesReceived() > 100);

        // Without an instrument nothing changes from tick to tick, and nothing is announced.
        AppModelRig idle;
        idle.start();
        idle.run(1.5);
        QSignalSpy quietModel(idle.model.get(), &AppModel::changed);
        QSignalSpy quietLink(&idle.model->link(), &DeviceLink::changed);
        idle.run(3.0);
        QCOMPARE(quietModel.count(), 0);
        QCOMPARE(quietLink.count(), 0);
    }

    void theViewsClockIsNewsOnlyWhileSomethingIsDrawnAgainstIt() {
        // The Sensors tab on screen with nothing plugged in: the clock moves, unannounced.
        AppModelRig idle;
        idle.start();
        idle.model->link().setSensorsVisible(true);
        idle.step();
        const double before = idle.model->link().clock();
        QSignalSpy quiet(&idle.model->link(), &DeviceLink::changed);
        idle.run(1.0);
        QCOMPARE(quiet.count(), 0);
        QVERIFY(idle.model->link().clock() > before);

        // A history that stopped growing still ages on screen, tick by tick.
        AppModelRig rig;
        rig.startConnected();
        rig.model->link().setSensorsVisible(true);
        rig.run(0.5);
        QVERIFY(rig.model->link().telemetry().lastHostTime());
        rig.model->link().setSensorsLive(false);
        rig.run(0.5);
        QSignalSpy ageing(&rig.model->link(), &DeviceLink::changed);
        rig.run(1.0);
        QVERIFY(ageing.count() >= 30);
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
        const int revision = rig.model->link().sessionRevision();
        rig.model->link().setHardwareVisible(true);
        rig.model->tick(); // sends the stream request
        QCOMPARE(rig.model->link().sessionRevision(), revision + 1);
        rig.model->tick(); // still waiting: nothing changed
        QCOMPARE(rig.model->link().sessionRevision(), revision + 1);
        rig.clock.advance(1.1);
        rig.model->tick(); // the unanswered request is dropped
        QCOMPARE(rig.model->link().sessionRevision(), revision + 2);
        QVERIFY(!rig.model->link().session().pending());
    }

    void aPausedMonitorDropsEventsForGood() {
        AppModelRig rig;
        rig.startConnected();
        rig.play({0x90, 60, 100});
        rig.step();
        QCOMPARE(rig.model->link().monitor().total, 1LL);
        QVERIFY(rig.model->link().monitor().rate > 0);

        rig.model->link().setMonitorPaused(true);
        rig.play({0x90, 62, 100, 0x80, 62, 0});
        rig.step();
        rig.model->link().setMonitorPaused(false);
        rig.step();
        QCOMPARE(rig.model->link().monitor().total, 1LL);

        // The rate falls to zero a second after the last event, with nothing applied.
        rig.run(1.1);
        QCOMPARE(rig.model->link().monitor().rate, 0.0);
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
        const int revision = rig.model->link().sessionRevision();
        rig.clock.advance(0.11);
        rig.model->tick();
        QCOMPARE(rig.count(MessageType::setConfig), 0);
        rig.clock.advance(0.02);
        rig.model->tick();
        QCOMPARE(rig.count(MessageType::setConfig), 1);
        QVERIFY(rig.model->link().sessionRevision() > revision);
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
        QCOMPARE(rig.model->link().session().log().back().text,
                 std::string("apply settings: device error 5 (value out of range), parameter "
                             "base_note"));

        // The next edit goes out once; so does an explicit apply of a refused draft.
        rig.model->sound().setDraft(edited(rig.model->sound().draft(), 62));
        rig.run(1.0);
        QCOMPARE(rig.count(MessageType::setConfig), 2);
        rig.model->sound().applyDraft();
        rig.run(1.0);
        QCOMPARE(rig.count(MessageType::setConfig), 3);
        QVERIFY(rig.model->link().session().isReady());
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
        QCOMPARE(rig.model->link().session().acknowledged()->operator[](VeltoParam::baseNote), 60);

        DeviceConfig edit = rig.model->sound().draft();
        edit.set(VeltoParam::channel, 3);
        if (unsentEdit) {
            rig.model->sound().setDraft(edit);
        }
        // Restoring the defaults confirms page 0 anew, base note 48 included.
        QVERIFY(rig.model->link().session().perform(VeltoAction::restoreDefaults, rig.clock.now()));
        rig.run(0.5);
        QCOMPARE(rig.model->link().session().acknowledged(), std::optional(DeviceConfig()));
        QCOMPARE(rig.model->sound().draft(), unsentEdit ? edit : DeviceConfig());
    }

    void theHandshakeReplacesAnEditedDraft() {
        AppModelRig rig;
        rig.settings.setBool("autoConnect", false);
        rig.plugInMIDI();
        rig.start();
        rig.model->sound().setDraft(edited(rig.model->sound().draft(), 70));
        rig.model->link().connectConfig();
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::ready);
        QCOMPARE(rig.model->sound().draft(), rig.device.settings());
    }

    void theTimerTicksTheModelUntilItIsGone() {
        AppModelRig rig;
        rig.plugInUSB(7);
        rig.start(true);
        QVERIFY(!rig.model->link().usb().info);
        QTRY_VERIFY(rig.model->link().usb().info);    // the timer ran the tick, which scanned USB
        QCOMPARE(rig.main.pending(), std::size_t{0}); // on the loop's own turn, with nothing queued

        // The timer goes with the model, so nothing is left to tick a model that is gone.
        const QPointer<QTimer> timer = rig.model->findChild<QTimer*>();
        QVERIFY(timer);
        rig.model.reset();
        QVERIFY(!timer);
    }

    // The instrument's serial ports are looked up only after the instrument was found on the
    // bus, so their lookups count the tick's scans for it.
    void withAUSBWatchTheBusIsListedOnlyAfterAChangeAndAtMostOnceASecond() {
        test::FakeUsbWatch watch;
        AppModelRig rig;
        rig.usbWatch = &watch;
        rig.plugInUSB(7);
        rig.start();
        QVERIFY(watch.watched());
        rig.step();
        QVERIFY(rig.model->link().usb().info); // the first look, with nothing heard yet
        const int listed = rig.usb.listings;
        rig.run(5);
        QCOMPARE(rig.usb.listings, listed);

        // Changes heard at every tick for three seconds: three scans, a second apart.
        const std::size_t scans = rig.usb.portQueries.size();
        for (int i = 0; i < 90; ++i) {
            watch.notify();
            rig.step();
        }
        QCOMPARE(rig.usb.portQueries.size() - scans, std::size_t{3});
        rig.run(1.1);

        // Unplugged: unseen until the watch hears it, then gone at the next tick.
        rig.usb.deviceList.clear();
        rig.run(2);
        QVERIFY(rig.model->link().usb().info);
        watch.notify();
        rig.step();
        QVERIFY(!rig.model->link().usb().info);
    }

    // A watch that opened but never heard a thing (a sandbox that gets no device announcements)
    // used to leave the bus unlisted for the rest of the run.
    void anActiveWatchThatHearsNothingStillHasTheBusListedEveryHalfMinute() {
        test::FakeUsbWatch silent;
        AppModelRig rig;
        rig.usbWatch = &silent;
        rig.plugInUSB(7);
        rig.start();
        rig.step();
        QVERIFY(rig.model->link().usb().info);
        for (const bool plugged : {false, true}) { // unplugged, then plugged in again, unheard
            if (plugged) {
                rig.plugInUSB(8);
            } else {
                rig.usb.deviceList.clear();
            }
            const int listed = rig.usb.listings;
            rig.run(UsbWatch::missedChangeInterval - 2);
            QCOMPARE(rig.usb.listings, listed); // not every second
            QCOMPARE(bool(rig.model->link().usb().info), !plugged);
            rig.run(2.1);
            QCOMPARE(bool(rig.model->link().usb().info), plugged);
            // One look for the instrument, one for other boards.
            QVERIFY(rig.usb.listings - listed <= 2);
        }
    }

    // The watch used to keep calling into the model after it was gone.
    void aWatchThatOutlivesTheModelCallsItNoMore() {
        test::FakeUsbWatch watch;
        AppModelRig rig;
        rig.usbWatch = &watch;
        rig.start();
        QVERIFY(watch.watched());
        rig.model.reset();
        QVERIFY(!watch.watched());
        watch.notify();
    }

    void withoutAMonitorTheBusIsListedEverySecond() {
        test::FakeUsbWatch deaf;
        AppModelRig rig;
        deaf.hears = false;
        rig.usbWatch = &deaf;
        rig.plugInUSB(7);
        rig.start();
        QVERIFY(!deaf.watched());
        rig.run(5.05);
        QCOMPARE(rig.usb.portQueries.size(), std::size_t{5});
        rig.usb.deviceList.clear();
        rig.run(1.05);
        QVERIFY(!rig.model->link().usb().info);
    }

    void aTickNeverReentersItself() {
        AppModelRig rig;
        rig.startConnected();
        int depth = 0;
        int deepest = 0;
        QObject::connect(&rig.model->link(), &DeviceLink::changed, [&] {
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
