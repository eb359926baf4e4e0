/*
 * Checks that each setter on the application model or its device link is announced exactly once,
 * by the `changed` signal of the object that owns the value, and never by the other. A table pairs
 * each change with its owner and a function that makes it. Every change runs against its own rig,
 * started without automatic connection and stepped once before the signals are watched.
 */
#include "tests/app/support/app_model_rig.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace veltoria {

using Kind = ConfigSession::Phase::Kind;
using test::AppModelRig;

class DeviceLinkTest : public QObject {
    Q_OBJECT

private slots:
    void eachChangeIsAnnouncedOnceByTheObjectItBelongsTo() {
        enum class Owner { link, model };
        // One row of the table: `what` labels a failing check, `owner` says which signal must
        // fire, and `make` applies the change to the model.
        struct Change {
            const char* what;
            Owner owner;
            std::function<void(AppModel&)> make;
        };
        const Change changes[] = {
            {"monitor source", Owner::link,
             [](AppModel& m) { m.link().setMonitorSourceID(AppModelRig::port1Source); }},
            {"configuration source", Owner::link,
             [](AppModel& m) { m.link().setConfigSourceID(AppModelRig::port2Source); }},
            {"configuration destination", Owner::link,
             [](AppModel& m) { m.link().setConfigDestinationID(AppModelRig::port2Destination); }},
            {"monitor filter", Owner::link,
             [](AppModel& m) {
                 m.link().modifyMonitor([](MonitorModel& monitor) { monitor.hideRealtime = true; });
             }},
            {"monitor pause", Owner::link, [](AppModel& m) { m.link().setMonitorPaused(true); }},
            {"monitor channel", Owner::link, [](AppModel& m) { m.link().setMonitorChannel(9); }},
            {"sensors visible", Owner::link, [](AppModel& m) { m.link().setSensorsVisible(true); }},
            {"sensors live", Owner::link, [](AppModel& m) { m.link().setSensorsLive(false); }},
            {"sensors paused", Owner::link, [](AppModel& m) { m.link().setSensorsPaused(true); }},
            {"sensors reset", Owner::link, [](AppModel& m) { m.link().resetSensors(); }},
            {"stream rate", Owner::link, [](AppModel& m) { m.link().setTelemetryRateHz(25); }},
            {"hardware visible", Owner::link,
             [](AppModel& m) { m.link().setHardwareVisible(true); }},
            {"session revision", Owner::link, [](AppModel& m) { m.link().raiseSessionRevision(); }},
            {"tab", Owner::model, [](AppModel& m) { m.setTab(AppTab::sensors); }},
            {"settings path", Owner::model,
             [](AppModel& m) { m.setSettingsPath({SettingsPage::monitor}); }},
            {"automatic connection", Owner::model, [](AppModel& m) { m.setAutoConnect(false); }},
            {"settings error", Owner::model,
             [](AppModel& m) { m.setSettingsError(std::string("Disk full")); }},
        };
        // A new rig per change keeps one row's announcements and state out of the next row's
        // counts.
        for (const Change& change : changes) {
            AppModelRig rig;
            // With automatic connection off, the plugged-in MIDI port stays unconnected, so no
            // connection traffic adds announcements; the phase check below relies on this.
            rig.settings.setBool("autoConnect", false);
            rig.plugInMIDI();
            rig.start();
            // The first step runs before the spies exist, so start-up announcements are not
            // counted.
            rig.step();
            QSignalSpy linkChanged(&rig.model->link(), &DeviceLink::changed);
            QSignalSpy modelChanged(rig.model.get(), &AppModel::changed);
            change.make(*rig.model);
            const bool byLink = change.owner == Owner::link;
            // For the "tab" row, owner is model: the link spy must count 0 and the model spy 1.
            QVERIFY2(linkChanged.count() == (byLink ? 1 : 0), change.what);
            QVERIFY2(modelChanged.count() == (byLink ? 0 : 1), change.what);
            QCOMPARE(rig.phase(), Kind::disconnected); // nothing here connects or disconnects
        }
    }
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::DeviceLinkTest)
#include "device_link_test.moc"
