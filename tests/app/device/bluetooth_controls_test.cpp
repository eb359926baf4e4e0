/*
 * Checks BluetoothControls, a panel with a Discoverable switch, a Bluetooth MIDI switch and status
 * texts, built over the model's link. Each case sets up a fake instrument with a chosen
 * DeviceStatus, connects through AppModelRig, and inspects named child widgets with the shown and
 * text helpers. The panel is enabled only in the ready phase once a status report says a battery
 * is present. Its switches show the last reported values: a click queues a request and the switch
 * changes only when a later status report confirms it, or snaps back at once when the session
 * refuses the request.
 */
#include "app/device/bluetooth_controls.h"
#include "app/look/color.h"
#include "app/look/toggle_switch.h"
#include "app/look/veltoria_icon.h"
#include "tests/app/support/settings_view_rig.h"

#include <QLabel>
#include <QTest>

namespace veltoria {

using Battery = DeviceStatus::Battery;
using Link = DeviceStatus::Link;
using BluetoothOff = DeviceStatus::BluetoothOff;
using Kind = ConfigSession::Phase::Kind;
using MessageType = VeltoProtocol::MessageType;
using test::AppModelRig;
using test::FakeVeltoInstrument;
using test::textColor;

namespace {

// Looks up a child widget by object name; a missing child counts as not shown, and visibility is
// judged relative to the panel, so the panel's own window state does not matter.
bool shown(const BluetoothControls& controls, const char* name) {
    const QWidget* widget = controls.findChild<QWidget*>(QString::fromLatin1(name));
    return widget != nullptr && widget->isVisibleTo(&controls);
}

// Reads the text of the QLabel child with that object name.
QString text(const BluetoothControls& controls, const char* name) {
    return controls.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

} // namespace

class BluetoothControlsTest : public QObject {
    Q_OBJECT

private slots:
    void workOnlyWhileReadyWithAFittedBattery_data() {
        QTest::addColumn<bool>("statusReports"); // the firmware answers status requests
        QTest::addColumn<Battery>("battery");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("battery present") << true << Battery::present << true;
        QTest::newRow("battery absent") << true << Battery::absent << false;
        QTest::newRow("battery unknown") << true << Battery::unknown << false;
        // With no status report the battery is never learnt, so even a present battery leaves the
        // panel disabled.
        QTest::newRow("no status yet") << false << Battery::present << false;
    }
    void workOnlyWhileReadyWithAFittedBattery() {
        QFETCH(bool, statusReports);
        QFETCH(Battery, battery);
        QFETCH(bool, enabled);
        DeviceStatus status = test::batteryStatus();
        status.battery = battery;
        FakeVeltoInstrument::Setup setup = test::bluetoothSetup(status);
        if (!statusReports) {
            // Clears the status bit from the firmware variant so the fake instrument does not
            // answer status requests; the cast is needed because ~ promotes the 8-bit constant to
            // int.
            setup.variant &= static_cast<std::uint8_t>(~VeltoProtocol::variantStatus);
        }
        AppModelRig rig(setup);
        test::connectWithStatus(rig);
        // The session reaches ready in every row, so the enabled state below depends only on the
        // battery and on whether a status arrived.
        QCOMPARE(rig.phase(), Kind::ready);
        BluetoothControls controls(rig.model->link());
        controls.show();
        QCOMPARE(controls.isEnabled(), enabled);
        // The texts are there whether or not the switches work.
        QCOMPARE(shown(controls, "readingStatus"), !statusReports);
        QCOMPARE(shown(controls, "linkStatus"), statusReports);
        QVERIFY(shown(controls, "note"));
        QCOMPARE(text(controls, "note"),
                 QStringLiteral("Settings are saved on Veltoria. USB MIDI always works, whatever "
                                "these are set to."));
        // Without a report both switches sit unchecked; the status here has both on, so they
        // become checked only through a report.
        QCOMPARE(controls.discoverableToggle()->isChecked(), statusReports);
        QCOMPARE(controls.bluetoothMIDIToggle()->isChecked(), statusReports);
    }

    void beforeTheFirstReportBothAreOffAndDisabled() {
        AppModelRig rig(test::bluetoothSetup(test::batteryStatus()));
        rig.plugInMIDI();
        // Holding back the hello reply for half a second keeps the session in handshaking after
        // one step, so the panel is seen before any status exists.
        rig.device.delayNextReply(0.5, MessageType::hello);
        rig.start();
        rig.step();
        QCOMPARE(rig.phase(), Kind::handshaking);
        BluetoothControls controls(rig.model->link());
        controls.show();
        QVERIFY(!controls.isEnabled());
        QVERIFY(!controls.discoverableToggle()->isChecked());
        QVERIFY(!controls.bluetoothMIDIToggle()->isChecked());
        QVERIFY(shown(controls, "readingStatus"));
        QCOMPARE(text(controls, "readingStatus"), QStringLiteral("Reading Bluetooth status\u2026"));
        QCOMPARE(textColor(controls.findChild<QLabel*>(QStringLiteral("readingStatus"))),
                 Color::Veltoria::ashLight());
        QVERIFY(!shown(controls, "linkStatus"));
        QVERIFY(!shown(controls, "offReason"));

        // Four seconds covers the delayed hello and the first status report, after which the panel
        // enables and shows the reported Discoverable state.
        rig.run(4.0);
        QCOMPARE(rig.phase(), Kind::ready);
        QVERIFY(controls.isEnabled());
        QVERIFY(controls.discoverableToggle()->isChecked());
        QVERIFY(!shown(controls, "readingStatus"));
    }

    void saysTheLinkState_data() {
        QTest::addColumn<bool>("discoverable");
        QTest::addColumn<bool>("bluetoothMIDI");
        QTest::addColumn<Link>("link");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dot");
        // The link text joins both switch states and the link state; a link that is off adds no
        // third part.
        QTest::newRow("all off") << false << false << Link::off
                                 << "Discoverable: off \u00B7 Bluetooth MIDI: off" << false;
        QTest::newRow("on, no link")
            << true << true << Link::off << "Discoverable: on \u00B7 Bluetooth MIDI: on" << false;
        QTest::newRow("advertising")
            << true << true << Link::advertising
            << "Discoverable: on \u00B7 Bluetooth MIDI: on \u00B7 waiting for a host" << false;
        QTest::newRow("host connected") << true << true << Link::connected
                                        << "Discoverable: on \u00B7 Bluetooth MIDI: on \u00B7 "
                                           "host connected, MIDI not opened"
                                        << true;
        // While streaming, the Bluetooth MIDI part reads "connected" instead of "on" and no
        // separate link part follows.
        QTest::newRow("streaming") << true << true << Link::streaming
                                   << "Discoverable: on \u00B7 Bluetooth MIDI: connected" << true;
        // With Bluetooth MIDI off a connected host adds no link wording, yet the dot still marks
        // the connection.
        QTest::newRow("host connected, MIDI off")
            << true << false << Link::connected << "Discoverable: on \u00B7 Bluetooth MIDI: off"
            << true;
    }
    void saysTheLinkState() {
        QFETCH(bool, discoverable);
        QFETCH(bool, bluetoothMIDI);
        QFETCH(Link, link);
        QFETCH(QString, text);
        QFETCH(bool, dot);
        DeviceStatus status = test::batteryStatus();
        status.discoverable = discoverable;
        status.bluetoothMIDI = bluetoothMIDI;
        status.link = link;
        AppModelRig rig(test::bluetoothSetup(status));
        test::connectWithStatus(rig);
        BluetoothControls controls(rig.model->link());
        controls.show();
        QCOMPARE(controls.discoverableToggle()->isChecked(), discoverable);
        QCOMPARE(controls.bluetoothMIDIToggle()->isChecked(), bluetoothMIDI);
        // Qualified because the fetched QString named text hides the helper function of the same
        // name.
        QCOMPARE(veltoria::text(controls, "linkText"), text);
        QCOMPARE(shown(controls, "linkDot"), dot);
        QVERIFY(!shown(controls, "readingStatus"));
    }

    void explainsWhyBluetoothIsOff_data() {
        QTest::addColumn<BluetoothOff>("reason");
        QTest::addColumn<QString>("text"); // empty: no explanation
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("color");
        const QColor ashLight = Color::Veltoria::ashLight();
        // A running Bluetooth stack needs no explanation, so the offReason row stays hidden and
        // icon and colour are not checked.
        QTest::newRow("running") << BluetoothOff::running << ""
                                 << "" << QColor();
        QTest::newRow("not built")
            << BluetoothOff::notBuilt
            << "This firmware has no Bluetooth. Install the Bluetooth firmware to use it."
            << "wireless" << ashLight;
        // Only the missing battery is shown in amber and with the battery icon; every other reason
        // uses the wireless icon in ashLight.
        QTest::newRow("no battery")
            << BluetoothOff::noBattery
            << "Bluetooth needs a battery. Fit a battery to use Bluetooth; USB keeps working."
            << "battery" << Color::Veltoria::amber();
        QTest::newRow("turned off")
            << BluetoothOff::turnedOff
            << "Bluetooth is off: turn Discoverable on so a host can find Veltoria."
            << "wireless" << ashLight;
        QTest::newRow("unavailable")
            << BluetoothOff::unavailable
            << "Bluetooth is not available on this board right now. USB keeps working."
            << "wireless" << ashLight;
        QTest::newRow("checking battery")
            << BluetoothOff::checkingBattery
            << "Checking for a battery\u2026 Bluetooth starts once one is detected."
            << "wireless" << ashLight;
    }
    void explainsWhyBluetoothIsOff() {
        QFETCH(BluetoothOff, reason);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QFETCH(QColor, color);
        DeviceStatus status = test::batteryStatus();
        status.offReason = reason;
        AppModelRig rig(test::bluetoothSetup(status));
        test::connectWithStatus(rig);
        BluetoothControls controls(rig.model->link());
        controls.show();
        QCOMPARE(shown(controls, "offReason"), !text.isEmpty());
        if (text.isEmpty()) {
            return;
        }
        QCOMPARE(veltoria::text(controls, "offReasonText"), text);
        QCOMPARE(textColor(controls.findChild<QLabel*>(QStringLiteral("offReasonText"))), color);
        auto* image =
            controls.findChild<QWidget*>(QStringLiteral("offReason"))->findChild<VeltoriaIcon*>();
        QCOMPARE(image->name(), icon);
        QCOMPARE(image->state(), VeltoriaIconState::rest);
        QCOMPARE(image->iconSize(), 14);
    }

    void switchingAsksAndTheToggleFollowsTheReport() {
        DeviceStatus status = test::batteryStatus();
        status.discoverable = false;
        AppModelRig rig(test::bluetoothSetup(status));
        test::connectWithStatus(rig);
        BluetoothControls controls(rig.model->link());
        controls.show();
        ToggleSwitch* toggle = controls.discoverableToggle();
        QVERIFY(!toggle->isChecked());

        // Taken before the click: each accepted request raises the session revision by one, which
        // shows the click went to the session rather than flipping the switch directly.
        const int revision = rig.model->link().sessionRevision();
        toggle->click();
        QCOMPARE(rig.model->link().sessionRevision(), revision + 1);
        // Still the reported value: the instrument has not said yet that it switched.
        QVERIFY(!toggle->isChecked());
        // Within 0.2 s the action reaches the fake instrument, but the switch still waits for the
        // status report.
        rig.run(0.2);
        QCOMPARE(rig.actionsSent(VeltoAction::bluetoothDiscoverableOn), 1);
        QVERIFY(!toggle->isChecked());
        rig.run(2.5); // the next status report carries the change
        QVERIFY(rig.model->link().session().status()->discoverable);
        QVERIFY(toggle->isChecked());
        // Redrawing on every tick sent nothing more.
        QCOMPARE(rig.actionsSent(VeltoAction::bluetoothDiscoverableOn), 1);
        QCOMPARE(rig.actionsSent(VeltoAction::bluetoothDiscoverableOff), 0);

        // Bluetooth MIDI starts on in this status, so the click asks for it to be turned off while
        // the switch keeps showing on until the report arrives.
        controls.bluetoothMIDIToggle()->click();
        QVERIFY(controls.bluetoothMIDIToggle()->isChecked());
        rig.run(2.5);
        QCOMPARE(rig.actionsSent(VeltoAction::bluetoothMIDIOff), 1);
        QVERIFY(!controls.bluetoothMIDIToggle()->isChecked());
    }

    void aRefusedSwitchSnapsBackAtOnce() {
        // Without Bluetooth in the firmware the session refuses the action.
        FakeVeltoInstrument::Setup setup;
        setup.status = test::batteryStatus();
        setup.status.discoverable = false;
        AppModelRig rig(setup);
        test::connectWithStatus(rig);
        BluetoothControls controls(rig.model->link());
        controls.show();
        // The panel is enabled, so the click does reach the session, which then refuses it.
        QVERIFY(controls.isEnabled());
        const int revision = rig.model->link().sessionRevision();
        controls.discoverableToggle()->click();
        // An unchanged revision shows that no request was queued, and the switch returns to the
        // reported off state at once rather than after a poll.
        QCOMPARE(rig.model->link().sessionRevision(), revision);
        QVERIFY(!controls.discoverableToggle()->isChecked());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::BluetoothControlsTest)
#include "bluetooth_controls_test.moc"
