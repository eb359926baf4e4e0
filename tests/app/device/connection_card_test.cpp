/*
 * Checks ConnectionCard, which shows one of several states (plug in, found, connecting, connected,
 * failed, MIDI failure) derived from the AppModel's link and session. Each case drives an
 * AppModelRig to a state with reach or by stepping the rig, builds the card over the model, and
 * compares the card's shownState and its visible texts. A MIDI error takes precedence over every
 * session phase, and in the failed state the Try again button follows whether the instrument is
 * still detected. Other cases cover the board line taken from the hello reply, the restart note,
 * the auto-connect toggle and the Return shortcut.
 */
#include "app/device/connection_card.h"
#include "app/look/busy_indicator.h"
#include "app/look/color.h"
#include "app/look/failure_note.h"
#include "app/look/icon_label.h"
#include "app/look/toggle_switch.h"
#include "tests/app/support/view_support.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace veltoria {

using State = ConnectionCard::State;
using Kind = ConfigSession::Phase::Kind;
using test::AppModelRig;
using test::FakeVeltoInstrument;
using test::LoopbackDevice;
using test::reach;
using test::visibleTexts;

namespace {

// Source ID of the extra loopback device, used to point monitoring at that device after it has
// been removed.
constexpr std::int32_t synthSource = 200;

} // namespace

class ConnectionCardTest : public QObject {
    Q_OBJECT

private slots:
    void eachStateShowsOnlyItsOwnTexts_data() {
        QTest::addColumn<State>("state");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("plug-in")
            << State::plugIn
            << QStringList{
                   "Connect your Veltoria",
                   "Plug the instrument into this computer with a USB cable. It appears here "
                   "as soon as it's detected.",
                   "Setting up a new Seeed Studio XIAO nRF52840 Sense? Plug it in, then "
                   "double-press its RESET button to install the Veltoria firmware."};
        QTest::newRow("found") << State::found
                               << QStringList{"Veltoria found",
                                              "Connect to choose sounds, watch the sensors and "
                                              "change settings. Playing works without connecting.",
                                              "Connect", "Connect automatically"};
        QTest::newRow("connecting")
            << State::connecting << QStringList{QStringLiteral("Connecting to Veltoria…")};
        QTest::newRow("connected")
            << State::connected
            << QStringList{"Connected", "Disconnect",
                           QStringLiteral("Seeed Studio XIAO nRF52840 Sense · firmware 0.5.0")};
        QTest::newRow("MIDI failure")
            << State::midiFailure
            // What it means and what to do first; the failed call only after them.
            << QStringList{QStringLiteral("MIDI is unavailable: the ALSA sequencer is missing on "
                                          "this computer."),
                           QStringLiteral("The snd-seq kernel module provides it: load it (for "
                                          "example with “sudo modprobe snd-seq”) and start "
                                          "Veltoria again. ALSA snd_seq_open failed: No such "
                                          "file or directory (error -2).")};
    }

    void eachStateShowsOnlyItsOwnTexts() {
        QFETCH(State, state);
        QFETCH(QStringList, texts);
        AppModelRig rig;
        reach(rig, state);
        ConnectionCard card(*rig.model);
        card.show();
        QCOMPARE(card.shownState(), state);
        // Sorted so the comparison with visibleTexts does not depend on where each text sits on
        // the card.
        texts.sort();
        QCOMPARE(visibleTexts(card), texts);
    }

    void aMIDIFailureIsRedOnlyWhereItSaysWhatFailed() {
        AppModelRig rig;
        reach(rig, State::midiFailure);
        ConnectionCard card(*rig.model);
        card.show();
        const FailureNote* note = card.midiFailureNote();
        // Reads the colour a widget paints its text with, from its palette.
        const auto textColor = [](const QWidget* label) {
            return label->palette().color(QPalette::WindowText);
        };
        // Only the statement of what failed is red.
        QCOMPARE(textColor(note->statementLabel()->textLabel()), Color::red());
        QVERIFY(note->helpLabel()->isVisible());
        // The advice reads in the card's own text colour.
        QCOMPARE(textColor(note->helpLabel()), textColor(&card));
    }

    void failedShowsTheSessionsOwnWordsAndTryAgainFollowsDetection() {
        AppModelRig rig;
        reach(rig, State::failed);
        ConnectionCard card(*rig.model);
        card.show();
        QCOMPARE(card.shownState(), State::failed);
        // The failure wording comes from the session's phase text, so the card shows the session's
        // own words rather than a fixed message.
        const QString failure = QString::fromStdString(rig.model->link().session().phase().text);
        QVERIFY(!failure.isEmpty());
        QStringList expected{"Couldn't connect", "Try again", failure};
        expected.sort();
        QCOMPARE(visibleTexts(card), expected);
        QVERIFY(card.tryAgainButton()->isEnabled());

        // The settings source drops out while the session stays failed: not detected.
        rig.backend.setOffline(AppModelRig::port2Source, true);
        rig.step();
        QCOMPARE(rig.phase(), Kind::failed);
        // Losing the settings source clears detection while the phase stays failed; the card keeps
        // its failed state but disables Try again.
        QVERIFY(!rig.model->link().veltoDetected());
        QCOMPARE(card.shownState(), State::failed);
        QVERIFY(!card.tryAgainButton()->isEnabled());

        rig.backend.setOffline(AppModelRig::port2Source, false);
        rig.step();
        QVERIFY(card.tryAgainButton()->isEnabled());
        // The instrument is made to answer again so that the retry reaches connected within half a
        // second.
        rig.device.setSilent(false);
        card.tryAgainButton()->click();
        rig.run(0.5);
        QCOMPARE(card.shownState(), State::connected);
    }

    void aMIDIFailureOutranksEveryPhase_data() {
        QTest::addColumn<State>("phase");
        QTest::newRow("plug-in") << State::plugIn;
        QTest::newRow("found") << State::found;
        QTest::newRow("connecting") << State::connecting;
        QTest::newRow("connected") << State::connected;
        QTest::newRow("failed") << State::failed;
    }

    void aMIDIFailureOutranksEveryPhase() {
        QFETCH(State, phase);
        AppModelRig rig;
        // The second device's source is selected below after the device is removed, so listening
        // to it fails.
        const int synth = rig.backend.addDevice(LoopbackDevice::twoPort("Synth", synthSource));
        reach(rig, phase);
        ConnectionCard card(*rig.model);
        card.show();
        QCOMPARE(card.shownState(), phase);

        // The chosen source vanished before its setup change arrived: it cannot be listened to.
        rig.backend.removeDevice(synth);
        // Pointing monitoring at a source that no longer exists makes the link report a MIDI
        // error; the card then shows midiFailure from whichever phase it was in, with that single
        // line as its only text.
        rig.model->link().setMonitorSourceID(synthSource);
        test::settle();
        QVERIFY(rig.model->link().midiError());
        QCOMPARE(card.shownState(), State::midiFailure);
        QCOMPARE(visibleTexts(card),
                 QStringList{"MIDI is unavailable: Could not listen to the selected source."});
    }

    void boardLineNamesTheBoardFromTheHello_data() {
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("line");
        // Base capabilities come from a default Setup; adding capBoard makes the hello report the
        // board.
        const int base = FakeVeltoInstrument::Setup{}.capabilities;
        const int board = base | VeltoProtocol::capBoard;
        const QString sense = QStringLiteral("Seeed Studio XIAO nRF52840 Sense · firmware 0.5.0");
        // When the board is reported, a variant without the motion sensor bit gets the name
        // without a motion sensor; with the motion sensor bit it gets the full name.
        QTest::newRow("board reported, no motion sensor")
            << board << int(VeltoProtocol::variantStatus)
            << QStringLiteral("XIAO nRF52840 without motion sensor · firmware 0.5.0");
        QTest::newRow("board reported, motion sensor")
            << board << int(VeltoProtocol::variantIMU) << sense;
        // Without capBoard the variant bits are not used and the full name is shown, even for a
        // variant with only the microphone bit.
        QTest::newRow("board not reported, no motion sensor bit")
            << base << int(VeltoProtocol::variantStatus) << sense;
        QTest::newRow("board not reported, microphone bit")
            << base << int(VeltoProtocol::variantMic) << sense;
    }

    void boardLineNamesTheBoardFromTheHello() {
        QFETCH(int, capabilities);
        QFETCH(int, variant);
        QFETCH(QString, line);
        FakeVeltoInstrument::Setup setup;
        setup.capabilities = static_cast<std::uint8_t>(capabilities);
        setup.variant = static_cast<std::uint8_t>(variant);
        AppModelRig rig(setup);
        rig.startConnected();
        ConnectionCard card(*rig.model);
        card.show();
        QCOMPARE(card.shownState(), State::connected);
        QVERIFY(visibleTexts(card).contains(line));
    }

    void restartNoteShowsOnlyAfterTheInstrumentRestarted() {
        AppModelRig rig;
        rig.startConnected();
        ConnectionCard card(*rig.model);
        card.show();
        const QString note = QStringLiteral("Veltoria restarted since you last connected, so it "
                                            "went back to its default sound.");
        QVERIFY(!visibleTexts(card).contains(note));

        // Disconnecting before restarting the fake instrument means the next connection meets a
        // restarted instrument; the note then shows alongside the usual board line.
        rig.model->link().disconnectConfig();
        rig.device.restart(2);
        rig.model->link().connectConfig();
        rig.run(0.5);
        QCOMPARE(card.shownState(), State::connected);
        const QStringList texts = visibleTexts(card);
        QVERIFY(texts.contains(note));
        QVERIFY(
            texts.contains(QStringLiteral("Seeed Studio XIAO nRF52840 Sense · firmware 0.5.0")));
    }

    void theToggleOnlyStoresTheSettingWhileConnectConnectsAtOnce() {
        AppModelRig rig;
        reach(rig, State::found);
        ConnectionCard card(*rig.model);
        card.show();
        QVERIFY(!card.autoConnectToggle()->isChecked());

        // The click writes autoConnect to the settings but does not connect: after 0.3 s the
        // session is still disconnected.
        card.autoConnectToggle()->click();
        QCOMPARE(rig.settings.boolValue("autoConnect"), std::optional(true));
        rig.run(0.3);
        QCOMPARE(rig.phase(), Kind::disconnected);
        QCOMPARE(card.shownState(), State::found);

        // A change made elsewhere shows here without being written back (which would announce
        // a second change).
        QSignalSpy changes(rig.model.get(), &AppModel::changed);
        rig.model->setAutoConnect(false);
        test::settle();
        QVERIFY(!card.autoConnectToggle()->isChecked());
        QCOMPARE(changes.count(), 1);

        // Connect starts the session at once, and the card shows connecting with a spinning
        // BusyIndicator until the handshake completes.
        card.connectButton()->click();
        test::settle();
        QCOMPARE(card.shownState(), State::connecting);
        auto* waiting = card.findChild<BusyIndicator*>();
        QVERIFY(waiting != nullptr && waiting->isSpinning());
        rig.run(0.5);
        QCOMPARE(card.shownState(), State::connected);
        // The spinner stops once connected.
        QVERIFY(!waiting->isSpinning());
        // Disconnect returns the session to disconnected and, with the instrument still detected,
        // the card to found.
        card.disconnectButton()->click();
        test::settle();
        QCOMPARE(rig.phase(), Kind::disconnected);
        QCOMPARE(card.shownState(), State::found);
    }

    void returnPressesConnectOnlyWhileItIsOnScreen() {
        AppModelRig rig;
        reach(rig, State::found);
        QWidget window;
        auto* card = new ConnectionCard(*rig.model, &window);
        window.show();
        window.activateWindow();
        // The window must be active for the Return key to be delivered to it.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // A disabled Connect button ignores Return.
        card->connectButton()->setEnabled(false);
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(rig.phase(), Kind::disconnected);

        card->connectButton()->setEnabled(true);
        // A hidden card ignores Return even with Connect enabled.
        card->hide();
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(rig.phase(), Kind::disconnected);

        card->show();
        QTest::keyClick(&window, Qt::Key_Return);
        // Visible and enabled, Connect answers Return, which the session shows as handshaking.
        QCOMPARE(rig.phase(), Kind::handshaking);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::ConnectionCardTest)
#include "connection_card_test.moc"
