/*
 * Tests StatusRow, which shows a config session's phase along with details taken from the hello
 * reply. arrange() brings an AppModelRig into one of the four session phases by shaping the fake
 * instrument's replies, and it asserts that the phase was reached. line() and shown() find the
 * row's named QLabel children and tell whether they are visible inside the row. The tests cover
 * phase text, icon and colour, and live updates as the session changes. They also cover the
 * firmware and board lines derived from variant and capability bits, the restart note and the
 * pending-request line.
 */
#include "app/device/status_row.h"
#include "app/look/color.h"
#include "app/look/icon_label.h"
#include "tests/app/support/settings_view_rig.h"

#include <QLabel>
#include <QTest>

namespace veltoria {

using Kind = ConfigSession::Phase::Kind;
using MessageType = VeltoProtocol::MessageType;
using test::AppModelRig;
using test::FakeVeltoInstrument;
using test::textColor;

namespace {

/// Brings the rig's session into `phase`.
void arrange(AppModelRig& rig, Kind phase) {
    // With autoConnect off the session waits for connectConfig, so every phase is reached from the
    // same disconnected start.
    rig.settings.setBool("autoConnect", false);
    rig.plugInMIDI();
    rig.start();
    rig.step();
    switch (phase) {
    case Kind::disconnected:
        break;
    case Kind::handshaking:
        // Delaying the hello reply by 5 s keeps the session handshaking after the single step
        // below.
        rig.device.delayNextReply(5.0, MessageType::hello);
        rig.model->link().connectConfig();
        rig.step();
        break;
    case Kind::ready:
        rig.model->link().connectConfig();
        rig.run(0.5);
        break;
    case Kind::failed:
        // A silent device never replies; after 1.2 s the session is expected to be failed, past
        // the 1000 ms reply limit named in the failure text.
        rig.device.setSilent(true);
        rig.model->link().connectConfig();
        rig.run(1.2);
        break;
    }
    // Each arrangement is checked at once, so a test never runs against the wrong phase.
    QCOMPARE(rig.phase(), phase);
}

// Returns null when the row has no QLabel child with that object name.
QLabel* line(const StatusRow& row, const char* name) {
    return row.findChild<QLabel*>(QString::fromLatin1(name));
}

// isVisibleTo(&row) judges visibility within the row itself, apart from whether the row's window
// is on screen.
bool shown(const StatusRow& row, const char* name) {
    const QLabel* label = line(row, name);
    return label != nullptr && label->isVisibleTo(&row);
}

} // namespace

class StatusRowTest : public QObject {
    Q_OBJECT

private slots:
    // An invalid QColor in the colour column means the label is expected to keep the row's own
    // text colour.
    void showsThePhaseWithItsSymbolAndColour_data() {
        QTest::addColumn<Kind>("phase");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QColor>("color"); // invalid: the surrounding foreground
        QTest::newRow("disconnected") << Kind::disconnected << "Not connected"
                                      << "circle" << Color::secondary();
        QTest::newRow("handshaking") << Kind::handshaking << "Connecting\u2026"
                                     << "hourglass" << QColor();
        QTest::newRow("ready") << Kind::ready << "Connected"
                               << "checkmark.circle.fill" << Color::Veltoria::connected();
        // For a failed session the phase label carries the failure message itself rather than a
        // fixed word.
        QTest::newRow("failed")
            << Kind::failed
            << "handshake: no reply within 1000 ms (is this the Velto configuration port, "
               "firmware 0.2.0 or newer?)"
            << "xmark.octagon" << Color::red();
    }
    void showsThePhaseWithItsSymbolAndColour() {
        QFETCH(Kind, phase);
        QFETCH(QString, text);
        QFETCH(QString, image);
        QFETCH(QColor, color);
        AppModelRig rig;
        arrange(rig, phase);
        StatusRow row(rig.model->link());
        row.show();
        auto* label = row.findChild<IconLabel*>(QStringLiteral("phase"));
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->image(), image);
        // An invalid expected colour falls back to the row's text colour, so the handshaking label
        // is checked to carry no colour of its own.
        QCOMPARE(textColor(label->textLabel()), color.isValid() ? color : textColor(&row));
        // Only a ready session holds a hello here.
        QCOMPARE(shown(row, "firmwareLine"), phase == Kind::ready);
        QCOMPARE(shown(row, "boardLine"), phase == Kind::ready);
    }

    // One StatusRow is kept through connect, handshake and disconnect, so these checks show that
    // it follows the session rather than reading the phase once when built.
    void followsThePhaseAsTheModelChanges() {
        AppModelRig rig;
        arrange(rig, Kind::disconnected);
        StatusRow row(rig.model->link());
        row.show();
        auto* label = row.findChild<IconLabel*>(QStringLiteral("phase"));
        rig.model->link().connectConfig();
        test::settle();
        // After connectConfig and settle, but before rig time moves on, the hello is unanswered,
        // so the label reads as connecting.
        QCOMPARE(label->text(), QStringLiteral("Connecting\u2026"));
        rig.run(0.5);
        QCOMPARE(label->text(), QStringLiteral("Connected"));
        rig.model->link().disconnectConfig();
        test::settle();
        QCOMPARE(label->text(), QStringLiteral("Not connected"));
    }

    // Variant and capability values are VeltoProtocol bit masks; each row combines them to select
    // one wording of the firmware and board lines.
    void describesTheFirmwareAndBoardFromTheHello_data() {
        namespace V = VeltoProtocol;
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("board");
        QTest::addColumn<bool>("persistentNote");
        const int base = V::capSetConfig | V::capActions | V::capTelemetry | V::capConfigPages;
        const QString standard = "Firmware 0.5.0 \u00B7 protocol v1 \u00B7 boot ID 1";
        QTest::newRow("no board capability, persistent")
            << int(V::variantIMU) << (base | V::capPersistent) << standard
            << "Board: motion sensor fitted \u00B7 microphone: not used" << false;
        // Without capBoard the board line reads "motion sensor fitted" whatever the variant's bits
        // say, as the variantMic row shows.
        QTest::newRow("no board capability ignores the variant's sensor bits")
            << int(V::variantMic) << (base | V::capPersistent) << standard
            << "Board: motion sensor fitted \u00B7 microphone: not used" << false;
        // With capBoard and a zero variant, no sensor bit is set, so neither the motion sensor nor
        // the microphone is reported.
        QTest::newRow("board without motion sensor")
            << 0 << (base | V::capPersistent | V::capBoard) << standard
            << "Board: no motion sensor (touch strip only) \u00B7 microphone: not used" << false;
        QTest::newRow("board with motion sensor and microphone")
            << (V::variantIMU | V::variantMic) << (base | V::capPersistent | V::capBoard)
            << standard << "Board: motion sensor fitted \u00B7 microphone: test capture available"
            << false;
        // Lacking capPersistent, this board is expected to show the persistent-settings note; the
        // variantPCMSynth bit adds "(debug synth build)" to the firmware line.
        QTest::newRow("synth build that keeps no settings")
            << (V::variantIMU | V::variantPCMSynth) << base
            << "Firmware 0.5.0 (debug synth build) \u00B7 protocol v1 \u00B7 boot ID 1"
            << "Board: motion sensor fitted \u00B7 microphone: not used" << true;
    }
    void describesTheFirmwareAndBoardFromTheHello() {
        QFETCH(int, variant);
        QFETCH(int, capabilities);
        QFETCH(QString, firmware);
        QFETCH(QString, board);
        QFETCH(bool, persistentNote);
        FakeVeltoInstrument::Setup setup;
        // The columns are int; they are narrowed to the 8-bit fields of the fake instrument's
        // setup.
        setup.variant = static_cast<std::uint8_t>(variant);
        setup.capabilities = static_cast<std::uint8_t>(capabilities);
        AppModelRig rig(setup);
        rig.startConnected();
        QCOMPARE(rig.phase(), Kind::ready);
        StatusRow row(rig.model->link());
        row.show();
        QCOMPARE(line(row, "firmwareLine")->text(), firmware);
        QCOMPARE(line(row, "boardLine")->text(), board);
        QCOMPARE(shown(row, "persistentNote"), persistentNote);
        // The note's text is checked in every row, shown or not, so the label exists even while
        // hidden.
        QCOMPARE(line(row, "persistentNote")->text(),
                 QStringLiteral("Veltoria keeps settings until it's unplugged or reset; save "
                                "sounds as presets to keep them."));
    }

    void aFailedSessionThatHeardTheHelloStillDescribesIt() {
        AppModelRig rig;
        rig.settings.setBool("autoConnect", false);
        rig.plugInMIDI();
        rig.start();
        // Dropping only the getConfig reply lets the hello through but fails the session
        // afterwards, so a failed phase still holds hello data.
        rig.device.dropNextReply(MessageType::getConfig);
        rig.model->link().connectConfig();
        rig.run(1.5);
        QCOMPARE(rig.phase(), Kind::failed);
        QVERIFY(rig.model->link().session().hello());
        StatusRow row(rig.model->link());
        row.show();
        QCOMPARE(row.findChild<IconLabel*>(QStringLiteral("phase"))->image(),
                 QStringLiteral("xmark.octagon"));
        // The firmware and board lines follow whether a hello is held, not whether the phase is
        // ready.
        QVERIFY(shown(row, "firmwareLine"));
        QVERIFY(shown(row, "boardLine"));
    }

    void notesARestartInAmber() {
        AppModelRig rig;
        rig.startConnected();
        StatusRow row(rig.model->link());
        row.show();
        QVERIFY(!shown(row, "restartNote"));
        // After the device restarts and the session reconnects, the session reports
        // deviceRestarted, and the row built earlier now shows the note.
        rig.device.restart(2);
        rig.model->link().connectConfig();
        rig.run(0.5);
        QVERIFY(rig.model->link().session().deviceRestarted());
        QVERIFY(shown(row, "restartNote"));
        QCOMPARE(line(row, "restartNote")->text(),
                 QStringLiteral("Veltoria restarted since the last connection, so its settings "
                                "went back to defaults."));
        QCOMPARE(textColor(line(row, "restartNote")), Color::Veltoria::amber());
    }

    void namesThePendingRequestUntilItIsAnswered() {
        // pendingLine is static, so its wording is checked apart from any session.
        QCOMPARE(StatusRow::pendingLine(12),
                 QStringLiteral("Waiting for reply to request 12\u2026"));

        AppModelRig rig;
        rig.startConnected();
        rig.run(0.5);
        StatusRow row(rig.model->link());
        row.show();
        QVERIFY(!shown(row, "pendingLine"));
        // The panic action leaves a request pending until the fake device answers it.
        QVERIFY(rig.model->link().perform(VeltoAction::panic));
        test::settle();
        const auto& pending = rig.model->link().session().pending();
        QVERIFY(pending);
        QVERIFY(shown(row, "pendingLine"));
        QCOMPARE(line(row, "pendingLine")->text(), StatusRow::pendingLine(pending->id));
        // 0.1 s of rig time brings the reply, after which the pending request and its line are
        // both gone.
        rig.run(0.1);
        QVERIFY(!rig.model->link().session().pending());
        QVERIFY(!shown(row, "pendingLine"));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::StatusRowTest)
#include "status_row_test.moc"
