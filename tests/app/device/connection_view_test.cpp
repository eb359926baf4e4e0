/*
 * Tests the Connection view against a model run by AppModelRig, which simulates the MIDI backend
 * and the instrument. Each test builds a rig and brings it to idle or connected. It then builds a
 * ConnectionView over the model, works its widgets as a user would, and checks both the widgets
 * and the phase of the settings session. After every user action, test::settle lets queued updates
 * reach the view before anything is checked. The helpers pick options, read option texts and start
 * the model without connecting.
 */
#include "app/device/bluetooth_controls.h"
#include "app/device/bluetooth_midi_button.h"
#include "app/device/connection_view.h"
#include "app/device/endpoint_picker.h"
#include "app/look/color.h"
#include "app/look/failure_note.h"
#include "app/look/icon_label.h"
#include "app/look/toggle_switch.h"
#include "tests/app/support/settings_view_rig.h"
#include "tests/app/support/view_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace veltoria {

using Kind = ConfigSession::Phase::Kind;
using MessageType = VeltoProtocol::MessageType;
using test::AppModelRig;
using test::LoopbackDevice;
using test::textColor;

namespace {

// The destination id the tests pick on the added "Synth" device; choose records a failure if no
// option of the picker carries this id.
constexpr std::int32_t synthDestination = 202;

/// Picks an option as the user does: the one standing for `id`, or "None".
void choose(EndpointPicker* picker, std::optional<std::int32_t> id) {
    // Index 0 is the leading "None" option, so an empty id selects it; findData gives -1 for an id
    // no option carries, which the check below catches.
    QComboBox* box = picker->comboBox();
    const int index = id ? box->findData(QVariant::fromValue<qint32>(*id)) : 0;
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, the signal a real user's pick raises, so it
    // is emitted by hand for the picker to treat this as the user's choice.
    emit box->activated(index);
    test::settle();
}

// Collects every option text in order, the leading "None" included, so tests can count options as
// listed ports plus one.
QStringList options(const EndpointPicker* picker) {
    QStringList texts;
    for (int i = 0; i < picker->comboBox()->count(); ++i) {
        texts << picker->comboBox()->itemText(i);
    }
    return texts;
}

/// The model with the instrument plugged in and automatic connection off.
void startIdle(AppModelRig& rig) {
    // With automatic connection off, plugging in lists the ports but starts no handshake, so the
    // session stays disconnected until Connect is clicked.
    rig.settings.setBool("autoConnect", false);
    rig.plugInMIDI();
    rig.start();
    // One step lets the model take in the newly plugged ports before a view is built.
    rig.step();
}

} // namespace

class ConnectionViewTest : public QObject {
    Q_OBJECT

private slots:
    // Connect should be enabled only when a MIDI client exists and both settings ports are chosen;
    // each row drops one of the three.
    void connectNeedsAClientAndBothPorts_data() {
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("destination");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both ports") << true << true << true << true;
        QTest::newRow("no source") << true << false << true << false;
        QTest::newRow("no destination") << true << true << false << false;
        QTest::newRow("no client, both ports chosen") << false << true << true << false;
    }
    void connectNeedsAClientAndBothPorts() {
        QFETCH(bool, client);
        QFETCH(bool, source);
        QFETCH(bool, destination);
        QFETCH(bool, enabled);
        AppModelRig rig;
        if (!client) {
            // A failing open leaves the model without a client, which the first check after
            // startup confirms before the view is built.
            rig.backend.failOpen(MidiFailure{"snd_seq_open", -2});
        }
        startIdle(rig);
        QCOMPARE(rig.model->link().client() != nullptr, client);
        // The ports are set on the link before the view exists, so the view's first drawing has to
        // reflect them.
        rig.model->link().setConfigSourceID(source ? std::optional(AppModelRig::port2Source)
                                                   : std::nullopt);
        rig.model->link().setConfigDestinationID(
            destination ? std::optional(AppModelRig::port2Destination) : std::nullopt);
        ConnectionView view(*rig.model);
        view.show();
        QCOMPARE(view.windowTitle(), QStringLiteral("Connection"));
        QCOMPARE(view.connectButton()->isEnabled(), enabled);

        view.connectButton()->click(); // a disabled button does nothing
        test::settle();
        // The phase proves the click's effect: a handshake starts only in the row where the button
        // is enabled.
        QCOMPARE(rig.phase(), enabled ? Kind::handshaking : Kind::disconnected);
    }

    // Connect stays enabled while ready; clicking it must send exactly one more hello and return
    // to ready.
    void connectWhileConnectedStartsANewHandshake() {
        AppModelRig rig;
        rig.startConnected();
        ConnectionView view(*rig.model);
        view.show();
        QVERIFY(view.connectButton()->isEnabled());
        const int hellos = rig.count(MessageType::hello);
        view.connectButton()->click();
        test::settle();
        QCOMPARE(rig.phase(), Kind::handshaking);
        // Half a second of simulated time is enough for the loopback instrument to answer the
        // hello.
        rig.run(0.5);
        QCOMPARE(rig.count(MessageType::hello), hellos + 1);
        QCOMPARE(rig.phase(), Kind::ready);
    }

    // Disconnect should be enabled in every phase but disconnected, including handshaking and
    // failed.
    void disconnectIsEnabledUnlessDisconnected() {
        AppModelRig rig;
        startIdle(rig);
        ConnectionView view(*rig.model);
        view.show();
        QVERIFY(!view.disconnectButton()->isEnabled());

        // A silent device never replies, so the handshake started next can only end in failure.
        rig.device.setSilent(true);
        view.connectButton()->click();
        test::settle();
        QCOMPARE(rig.phase(), Kind::handshaking);
        QVERIFY(view.disconnectButton()->isEnabled());
        // 1.2 simulated seconds pass the handshake's timeout, which moves the phase to failed.
        rig.run(1.2);
        QCOMPARE(rig.phase(), Kind::failed);
        QVERIFY(view.disconnectButton()->isEnabled());
        view.disconnectButton()->click();
        test::settle();
        QCOMPARE(rig.phase(), Kind::disconnected);
        QVERIFY(!view.disconnectButton()->isEnabled());

        // Once the device answers again, a new Connect reaches ready, showing that a failure does
        // not block later attempts.
        rig.device.setSilent(false);
        view.connectButton()->click();
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::ready);
        QVERIFY(view.disconnectButton()->isEnabled());
    }

    // The destination warning should appear only for a destination other than the instrument's
    // settings port, and picking it should drop the session.
    void warnsAboutADestinationThatIsNotTheInstrument() {
        AppModelRig rig;
        rig.backend.addDevice(LoopbackDevice::twoPort("Synth", 200));
        rig.startConnected();
        ConnectionView view(*rig.model);
        view.show();
        IconLabel* warning = view.destinationWarning();
        QVERIFY(!warning->isVisibleTo(&view));

        choose(view.destinationPicker(), synthDestination);
        QCOMPARE(rig.model->link().configDestinationID(), std::optional(synthDestination));
        // Another port disconnects, and nothing reconnects by itself.
        QCOMPARE(rig.phase(), Kind::disconnected);
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::disconnected);
        // The warning shows once the foreign destination is chosen, with the triangle icon, amber
        // text and the fixed explanation.
        QVERIFY(warning->isVisibleTo(&view));
        QCOMPARE(warning->image(), QStringLiteral("exclamationmark.triangle"));
        QCOMPARE(textColor(warning->textLabel()), Color::Veltoria::amber());
        QCOMPARE(warning->text(),
                 QStringLiteral("This destination doesn't look like Veltoria. Settings messages "
                                "use a development SysEx ID that other devices normally ignore."));

        // Choosing None clears the destination, hides the warning and disables Connect, since a
        // destination is required.
        choose(view.destinationPicker(), std::nullopt);
        QVERIFY(!rig.model->link().configDestinationID());
        QVERIFY(!warning->isVisibleTo(&view));
        QVERIFY(!view.connectButton()->isEnabled());

        // Going back to the instrument's own settings port hides the warning again.
        choose(view.destinationPicker(), AppModelRig::port2Destination);
        QVERIFY(!warning->isVisibleTo(&view));
    }

    // Checks the picker titles, that each picker shows the model's current ids, and that neither a
    // new option list nor a monitor change moves the settings choices.
    void pickersShowTheModelsChoicesAndWriteOnlyTheUsers() {
        AppModelRig rig;
        rig.backend.addDevice(LoopbackDevice::twoPort("Synth", 200));
        rig.startConnected();
        ConnectionView view(*rig.model);
        view.show();
        QCOMPARE(view.monitorPicker()->title(), QStringLiteral("Instrument (monitor)"));
        QCOMPARE(view.sourcePicker()->title(), QStringLiteral("Replies from"));
        QCOMPARE(view.destinationPicker()->title(), QStringLiteral("Requests to"));
        // One option per listed source plus "None".
        QCOMPARE(options(view.sourcePicker()).size(),
                 static_cast<int>(rig.model->link().sources().size()) + 1);
        QCOMPARE(options(view.destinationPicker()).first(), QStringLiteral("None"));
        QVERIFY(
            options(view.sourcePicker()).contains(QStringLiteral("Veltoria Port 2 \u00B7 port 2")));
        QCOMPARE(view.monitorPicker()->selection(), std::optional(AppModelRig::port1Source));
        QCOMPARE(view.sourcePicker()->selection(), std::optional(AppModelRig::port2Source));
        QCOMPARE(view.destinationPicker()->selection(),
                 std::optional(AppModelRig::port2Destination));

        // Redrawing, also with new option lists, neither moves a choice nor disconnects.
        rig.backend.addDevice(LoopbackDevice::twoPort("Keys", 300));
        // One simulated second lets the model list the third device's ports and redraw the
        // pickers.
        rig.run(1.0);
        QCOMPARE(options(view.sourcePicker()).size(),
                 static_cast<int>(rig.model->link().sources().size()) + 1);
        // The source count is six after the third device appears, and the count check before it
        // ties the option list to that.
        QCOMPARE(rig.model->link().sources().size(), std::size_t(6));
        QCOMPARE(rig.phase(), Kind::ready);
        QCOMPARE(rig.model->link().monitorSourceID(), std::optional(AppModelRig::port1Source));
        QCOMPARE(rig.model->link().configSourceID(), std::optional(AppModelRig::port2Source));
        QCOMPARE(rig.model->link().configDestinationID(),
                 std::optional(AppModelRig::port2Destination));

        // The monitor picker writes the monitor id only, leaving the settings ports and the ready
        // session alone.
        choose(view.monitorPicker(), 200);
        QCOMPARE(rig.model->link().monitorSourceID(), std::optional<std::int32_t>(200));
        QCOMPARE(rig.phase(), Kind::ready); // the monitor's port leaves the session alone
        // A change made on the model side must show in the picker too, without any user action.
        rig.model->link().setMonitorSourceID(AppModelRig::port1Source);
        test::settle();
        QCOMPARE(view.monitorPicker()->selection(), std::optional(AppModelRig::port1Source));
    }

    // The toggle should write the stored setting and the model's flag together, and switching it
    // should not disconnect a ready session.
    void automaticConnectionIsStoredAndLeavesTheSessionAlone() {
        AppModelRig rig;
        rig.startConnected();
        ConnectionView view(*rig.model);
        view.show();
        ToggleSwitch* toggle = view.autoConnectToggle();
        QCOMPARE(toggle->text(),
                 QStringLiteral("Connect automatically when Veltoria is plugged in"));
        QVERIFY(toggle->isChecked());

        // One click turns it off; the stored value and the model both read false right after.
        toggle->click();
        QCOMPARE(rig.settings.boolValue("autoConnect"), std::optional(false));
        QVERIFY(!rig.model->autoConnect());
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::ready);
        QVERIFY(!toggle->isChecked());

        // Another view (the Home card) switching it back shows here too.
        rig.model->setAutoConnect(true);
        test::settle();
        QVERIFY(toggle->isChecked());
    }

    // Runs the Bluetooth test once with Bluetooth MIDI firmware and once with USB only firmware.
    void bluetoothSectionAlwaysOffersPairing_data() {
        QTest::addColumn<bool>("bluetoothFirmware");
        QTest::newRow("Bluetooth MIDI firmware") << true;
        QTest::newRow("USB only firmware") << false;
    }
    // The Bluetooth controls show only while connected to Bluetooth firmware, but the pairing
    // button shows in every case, disconnected included.
    void bluetoothSectionAlwaysOffersPairing() {
        QFETCH(bool, bluetoothFirmware);
        AppModelRig rig(bluetoothFirmware ? test::bluetoothSetup(test::batteryStatus())
                                          : test::FakeVeltoInstrument::Setup{});
        rig.startConnected();
        ConnectionView view(*rig.model);
        view.show();
        QCOMPARE(view.bluetoothControls()->isVisibleTo(&view), bluetoothFirmware);
        auto* pairing = view.findChild<BluetoothMIDIButton*>();
        QVERIFY(pairing);
        QVERIFY(pairing->isVisibleTo(&view));
        // Dropping the session hides the controls whatever the firmware, while the pairing button
        // stays.
        rig.model->link().disconnectConfig();
        test::settle();
        QVERIFY(!view.bluetoothControls()->isVisibleTo(&view));
        QVERIFY(pairing->isVisibleTo(&view));
    }

    // "Replies from" and "Requests to" used to start their choosers at different places.
    void thePickersOfEverySectionStartAtOnePlace() {
        // The three pickers' combo boxes must start at the same x in the view, so every start is
        // compared with the first one found.
        AppModelRig rig;
        startIdle(rig);
        ConnectionView view(*rig.model);
        // A fixed size and waiting until the window is exposed let the layout finish before
        // positions are read.
        view.resize(700, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QList<int> starts;
        for (const EndpointPicker* picker : view.findChildren<EndpointPicker*>()) {
            starts << picker->comboBox()->mapTo(&view, QPoint()).x();
        }
        QCOMPARE(starts.size(), 3);
        QCOMPARE(starts[1], starts[0]);
        QCOMPARE(starts[2], starts[0]);
    }

    // Three cases: no MIDI at all, MIDI with no ports yet, and ports listed; an empty reason means
    // no note is expected.
    void saysWhyThePickersAreEmpty_data() {
        QTest::addColumn<bool>("midi");
        QTest::addColumn<bool>("instrument");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no MIDI at all")
            << false << false
            << QStringLiteral("MIDI is unavailable, so there are no ports to choose: ") +
                   QString::fromStdString(test::missingSequencer().description());
        QTest::newRow("no port listed")
            << true << false
            << QStringLiteral("No MIDI ports are listed yet. Plug Veltoria into this computer "
                              "with a USB cable; its ports appear here as soon as it's detected.");
        QTest::newRow("ports to choose") << true << true << QString();
    }
    // Without MIDI the failure note should carry the reason; with MIDI but no ports, the plain
    // note should. Long notes must wrap without clipping, and the plain note must leave once ports
    // appear.
    void saysWhyThePickersAreEmpty() {
        QFETCH(bool, midi);
        QFETCH(bool, instrument);
        QFETCH(QString, reason);
        AppModelRig rig;
        if (!midi) {
            rig.backend.failOpen(test::missingSequencer());
        }
        if (instrument) {
            rig.plugInMIDI();
        }
        rig.start();
        ConnectionView view(*rig.model);
        view.resize(600, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Without MIDI the failure note tells why, else the plain note, if anything.
        QCOMPARE(view.midiFailureNote()->isVisibleTo(&view), !midi);
        QCOMPARE(view.emptyPortsNote()->isVisibleTo(&view), midi && !reason.isEmpty());
        if (!reason.isEmpty()) {
            // The text is compared on whichever note the case expects to show.
            QCOMPARE(midi ? view.emptyPortsNote()->text() : view.midiFailureNote()->text(), reason);
            // The long text wraps across the card's width and is not cut off.
            QCoreApplication::processEvents();
            const QLabel* text = midi ? view.emptyPortsNote()->textLabel()
                                      : view.midiFailureNote()->statementLabel()->textLabel();
            // The label must be at least as tall as its wrapped text needs at its width, so no
            // line is cut, and wider than 300 so it spans the card.
            QVERIFY(text->height() >= text->heightForWidth(text->width()));
            QVERIFY(text->width() > 300);
        }
        if (midi && !instrument) {
            // The note goes as soon as the instrument's ports are listed.
            rig.plugInMIDI();
            rig.step();
            QVERIFY(!view.emptyPortsNote()->isVisibleTo(&view));
            QCOMPARE(view.sourcePicker()->comboBox()->count(), 3);
        }
    }

    // The whole failure text, advice included, used to be red.
    void aMIDIFailureIsRedOnlyInItsFirstSentence() {
        // The failure note splits the reason into a statement and help; only the statement is red,
        // and the help keeps the view's normal text color.
        AppModelRig rig;
        rig.backend.failOpen(test::missingSequencer());
        rig.start();
        ConnectionView view(*rig.model);
        view.resize(600, 900);
        view.show();
        const FailureNote* note = view.midiFailureNote();
        const FailureNote::Parts parts =
            FailureNote::split(*ConnectionView::emptyPortsReason(rig.model->link()));
        QVERIFY(!parts.help.isEmpty());
        QCOMPARE(note->statementLabel()->text(), parts.statement);
        QCOMPARE(note->helpLabel()->text(), parts.help);
        QCOMPARE(textColor(note->statementLabel()->textLabel()), Color::red());
        QVERIFY(note->helpLabel()->isVisibleTo(&view));
        QCOMPARE(textColor(note->helpLabel()), textColor(&view));
    }

    // Every section title and both port footers must appear among the view's labels, compared as
    // whole texts.
    void showsTheSectionsWithTheirFooters() {
        AppModelRig rig;
        startIdle(rig);
        ConnectionView view(*rig.model);
        view.show();
        QStringList texts;
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            texts << label->text();
        }
        for (const char* text :
             {"Bluetooth MIDI", "Port 1: instrument", "Port 2: settings",
              "The notes and controllers your music app receives. The app only listens here, for "
              "the MIDI monitor; other apps keep full use of the port.",
              "Settings and the sensor stream use Veltoria's second MIDI port, so they never "
              "reach the port your music app records. Nothing is sent until you connect."}) {
            // The failure message names the text that was not found.
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        }
    }
};

} // namespace veltoria

// Builds the application object and runs every private slot above as a test; the moc include is
// needed because the Q_OBJECT class lives in this file.
QTEST_MAIN(veltoria::ConnectionViewTest)
#include "connection_view_test.moc"
