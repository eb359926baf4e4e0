/*
 * Checks the microphone test panel against a fake instrument whose PCM port is a pseudo-terminal.
 * The data-driven test runs one scene per row (opening the model connected or not, clicking the
 * capture switch, unplugging the port, streaming blocks). It then compares the panel's sorted
 * visible texts, the capture switch, whether playthrough is enabled and the waveform's accessible
 * description. PanelRig owns the MicTestRig and the panel, and open must come before any click.
 * Two further tests follow the playthrough switch into the fake audio sink, and a stop raised by
 * the model back to the switch.
 */
#include "app/live/mic_test_panel.h"
#include "app/live/mic_waveform.h"
#include "app/look/toggle_switch.h"
#include "kit/serial/raw_serial.h"
#include "tests/app/support/mic_test_rig.h"
#include "tests/app/support/view_support.h"

#include <QTest>

#include <cerrno>
#include <functional>
#include <memory>

namespace veltoria {

using test::FakeVeltoInstrument;
using test::MicTestRig;

namespace {

// These are literal copies of the panel's wording; a change of text in the panel has to be
// repeated here, or every row fails.
const QString titleText = QStringLiteral("Microphone");
const QString noteText =
    QStringLiteral("Testing only. This switch is not part of any instrument or "
                   "configuration, and it is off whenever the app starts.");
const QString notOffered = QStringLiteral("This firmware does not offer microphone test capture.");
const QString captureText = QStringLiteral("Capture from the onboard microphone");
const QString playthroughText = QStringLiteral("Play through this computer");

/// The model over the microphone board with the panel on screen.
struct PanelRig {
    // The MicTestRig is built from the setup, so the pseudo-terminal exists before the scene runs;
    // showsTheStateOfTheTest checks it with pty.ok().
    explicit PanelRig(FakeVeltoInstrument::Setup setup = test::microphoneBoard()) : t(setup) {}

    /// Starts the model (connected or not) and shows the panel.
    void open(bool connected) {
        if (connected) {
            t.rig.startConnected();
        } else {
            t.rig.start();
        }
        // The panel is made only after the model has started, over its mic and link; test::settle
        // then lets queued events run before anything is read.
        panel = std::make_unique<MicTestPanel>(t.rig.model->mic(), t.rig.model->link());
        panel->show();
        test::settle();
    }

    /// Flips the capture switch as the user does.
    void clickCapture() {
        // Clicking the widget sends the change through the panel's own handler, the path under
        // test, instead of setting the model directly.
        panel->captureSwitch()->click();
        test::settle();
    }

    // The pseudo-terminal's path differs from run to run, so texts naming the port are completed
    // with this value when the test reads them.
    QString port() const { return QString::fromStdString(t.pty.port); }

    MicTestRig t;
    std::unique_ptr<MicTestPanel> panel;
};

/// What a row does before the panel is read.
using Scene = std::function<void(PanelRig&)>;

// Adds the four texts every offered state shows to the row's extras and sorts them;
// offeredTexts({"Off"}) gives five sorted strings.
QStringList offeredTexts(QStringList more) {
    more << titleText << noteText << captureText << playthroughText;
    more.sort();
    return more;
}

} // namespace

} // namespace veltoria

// Registering Scene and Setup as metatypes lets QTest::addColumn and QFETCH carry them through the
// data rows.
Q_DECLARE_METATYPE(veltoria::Scene)
Q_DECLARE_METATYPE(veltoria::test::FakeVeltoInstrument::Setup)

namespace veltoria {

class MicTestPanelTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheStateOfTheTest_data() {
        QTest::addColumn<FakeVeltoInstrument::Setup>("instrument");
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<QStringList>("texts"); // apart from "Listening on " and the port
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("accessibility");
        const FakeVeltoInstrument::Setup mic = test::microphoneBoard();
        const Scene connected = [](PanelRig& p) { p.open(true); };
        // Without capture on offer, the panel shows only the title, the note and the not-offered
        // line.
        QStringList sorted;
        sorted << titleText << noteText << notOffered;
        sorted.sort();

        QTest::newRow("no instrument yet")
            << mic << Scene([](PanelRig& p) { p.open(false); }) << sorted << false << "off";
        QTest::newRow("firmware without microphone")
            << FakeVeltoInstrument::Setup() << connected << sorted << false << "off";
        QTest::newRow("offered, off")
            << mic << connected << offeredTexts({"Off"}) << false << "off";
        // The switch is still offered here, but the click is refused: the switch stays off and the
        // panel adds the connected-firmware message.
        QTest::newRow("refused after a disconnect")
            << mic << Scene([](PanelRig& p) {
                   p.open(true);
                   p.t.rig.model->link().disconnectConfig(); // the last hello is still known
                   p.clickCapture();
               })
            << offeredTexts({"Off", "The connected firmware does not offer microphone test "
                                    "capture."})
            << false << "off";
        QTest::newRow("no PCM port")
            << mic << Scene([](PanelRig& p) {
                   // With no USB port listed, the switch still turns on at level 0% and the panel
                   // explains that the port was not found.
                   p.t.rig.usb.portList.clear();
                   p.open(true);
                   p.clickCapture();
               })
            << offeredTexts({"Level 0%", "The board's microphone port was not found. Check that "
                                         "the board is plugged in and shows up as a USB "
                                         "device.\nLooked for: USB device 1209:0003, serial "
                                         "interface 5."})
            << true << "0 percent";
        // Built from RawSerial's own description of ENOENT, so the expected message follows its
        // wording rather than a fixed string.
        const QString openFailed =
            QString::fromStdString("Could not open the board's microphone port (" +
                                   RawSerial::OpenError{"open", ENOENT, {}}.description() + ").");
        QTest::newRow("port cannot be opened") << mic << Scene([](PanelRig& p) {
            // Pointing the last listed port at a missing path makes the open fail with ENOENT,
            // which matches openFailed.
            p.t.rig.usb.portList.back().path = "/nonexistent/ttyACM1";
            p.open(true);
            p.clickCapture();
        }) << offeredTexts({"Level 0%", openFailed})
                                               << true << "0 percent";
        QTest::newRow("listening") << mic << Scene([](PanelRig& p) {
            p.open(true);
            p.clickCapture();
        }) << offeredTexts({"Level 0%", "Listening on "})
                                   << true << "0 percent";
        // It used to keep saying "Listening on" the port.
        QTest::newRow("port hung up") << mic << Scene([](PanelRig& p) {
            p.open(true);
            p.clickCapture();
            // Unplugging closes the pseudo-terminal; runUntil waits until the model's status
            // starts with "Stopped", so the panel is not read while it still shows listening.
            p.t.pty.unplug();
            QVERIFY(
                p.t.rig.main.runUntil([&] { return p.t.mic().status().starts_with("Stopped"); }));
            test::settle();
        }) << offeredTexts({"Level 0%", "Stopped listening on "})
                                      << true << "0 percent";
        QTest::newRow("no data after two seconds") << mic << Scene([](PanelRig& p) {
            p.open(true);
            p.clickCapture();
            // 2.1 seconds with no block sent is just past the two seconds the row's name gives for
            // the no-data message.
            p.t.rig.run(2.1);
        }) << offeredTexts({"Level 0%", "No microphone data on "})
                                                   << true << "0 percent";
        // 13861 / 32768 is a level of 0.423.
        const Scene streaming = [](PanelRig& p) {
            p.open(true);
            p.clickCapture();
            // Two blocks, one flagged dropped and one carrying 16000 Hz, give "2 blocks" and "1
            // dropped"; the peak 13861 is 0.423 of full scale, shown as 42%.
            p.t.stream({{.samples = {13861, -200}, .flags = PcmStream::flagDropped},
                        {.samples = {-13861, 5}, .sampleRate = 16000}});
        };
        QTest::newRow("streaming")
            << mic << streaming
            << offeredTexts({"Level 42%", "\u00B7 16000 Hz", "\u00B7 2 blocks", "\u00B7 1 dropped",
                             "Listening on "})
            << true << "42 percent";
        // Switching off keeps the rate, block and dropped lines but drops the level and the
        // listening line; the switch shows Off.
        QTest::newRow("switched off after streaming") << mic << Scene([streaming](PanelRig& p) {
            streaming(p);
            p.clickCapture();
        }) << offeredTexts({"Off", "\u00B7 16000 Hz", "\u00B7 2 blocks", "\u00B7 1 dropped"})
                                                      << false << "off";
    }
    void showsTheStateOfTheTest() {
        QFETCH(FakeVeltoInstrument::Setup, instrument);
        QFETCH(Scene, scene);
        QFETCH(QStringList, texts);
        QFETCH(bool, on);
        QFETCH(QString, accessibility);
        PanelRig p(instrument);
        // A pseudo-terminal that failed to open would make every port text meaningless, so the row
        // stops here.
        QVERIFY(p.t.pty.ok());
        scene(p);

        // The texts that name the port are completed with this run's pseudo-terminal.
        for (QString& text : texts) {
            if (text == QStringLiteral("Listening on ")) {
                text += p.port();
            } else if (text == QStringLiteral("Stopped listening on ")) {
                text += p.port() + QStringLiteral(": the port closed. Switch the capture off and "
                                                  "on again to retry.");
            } else if (text == QStringLiteral("No microphone data on ")) {
                text += p.port() +
                        QStringLiteral(" yet. Unplug and reconnect the board, then try again.");
            }
        }
        // The comparison expects sorted lists, and appending the port can move a text's place, so
        // the list is sorted again.
        texts.sort();
        QCOMPARE(test::visibleTexts(*p.panel), texts);
        QCOMPARE(p.panel->captureSwitch()->isChecked(), on);
        // The playthrough switch is enabled exactly when capture is on, in every row.
        QCOMPARE(p.panel->playthroughSwitch()->isEnabled(), on);
        QCOMPARE(p.panel->waveform()->accessibleDescription(), accessibility);
    }

    void thePlaythroughSwitchPlaysTheStreamUntilSwitchedOff() {
        PanelRig p;
        p.open(true);
        // Playthrough cannot be used until capture is on.
        QVERIFY(!p.panel->playthroughSwitch()->isEnabled());
        p.clickCapture();
        p.panel->playthroughSwitch()->click();
        QVERIFY(p.t.mic().playthrough());
        p.t.stream({{.samples = {8192}}});
        // 8192 of 32768 reaches the audio sink as 0.25.
        QCOMPARE(p.t.rig.audio.pushed, std::vector<std::vector<float>>{{0.25F}});

        p.panel->playthroughSwitch()->click();
        test::settle();
        QVERIFY(!p.t.mic().playthrough());
        QVERIFY(!p.panel->playthroughSwitch()->isChecked());
        // Turning playthrough off clears the sink's rate, and the next block is not pushed, so the
        // count stays at one.
        QVERIFY(!p.t.rig.audio.rate.has_value());
        p.t.stream({{.samples = {8192}}});
        QCOMPARE(p.t.rig.audio.pushed.size(), std::size_t(1));

        // Switching the test off disables the playthrough switch and keeps its setting.
        p.panel->playthroughSwitch()->click();
        p.clickCapture();
        QVERIFY(p.panel->playthroughSwitch()->isChecked());
        QVERIFY(!p.panel->playthroughSwitch()->isEnabled());
    }

    void aStopFromTheModelReachesTheSwitch() {
        PanelRig p;
        p.open(true);
        p.clickCapture();
        QVERIFY(p.panel->captureSwitch()->isChecked());
        p.t.rig.plugInUSB(2, p.t.pty.port); // the board re-enumerated
        // After 1.1 seconds the model has given up the capture it wanted, and the panel's switch
        // follows that stop without a click.
        p.t.rig.run(1.1);
        QVERIFY(!p.t.mic().wanted());
        QVERIFY(!p.panel->captureSwitch()->isChecked());
        QVERIFY(!test::visibleTexts(*p.panel).contains(QStringLiteral("Listening on ") + p.port()));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::MicTestPanelTest)
#include "mic_test_panel_test.moc"
