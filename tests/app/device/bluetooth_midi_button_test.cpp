/*
 * Checks BluetoothMIDIButton, which opens Bluetooth settings through an injected ProgramLauncher
 * and falls back to a shared BluetoothMIDIWindow when no settings program is installed or the
 * chosen one fails to start. FakePrograms supplies that launcher, answering lookups from a list of
 * installed names and recording each start instead of running anything. The shared window is
 * reached through the static BluetoothMIDIWindow::window() and outlives each case, so cleanup
 * hides it between cases. Further cases check how the window closes, where it opens relative to
 * the main window, that it does not keep the application running, and when the MIDI connections
 * button appears.
 */
#include "app/device/bluetooth_midi_button.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <map>
#include <utility>
#include <vector>

namespace veltoria {

namespace {

/// Pretends that the listed programs are installed under /usr/bin and records every start.
struct FakePrograms {
    QStringList installed;
    bool startSucceeds = true;
    std::vector<std::pair<QString, QStringList>> started;

    // Both lambdas capture this, so a FakePrograms must outlive any button given its launcher;
    // each case declares it before the button, so it is destroyed after. Lookup yields a /usr/bin
    // path for an installed name and an empty string otherwise; start records the call and returns
    // startSucceeds.
    ProgramLauncher launcher() {
        return {
            [this](const QString& name) {
                return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
            },
            [this](const QString& program, const QStringList& arguments) {
                started.emplace_back(program, arguments);
                return startSucceeds;
            },
        };
    }
};

// Counts top-level widgets with the window's title, shown or not, so a second window created by a
// later click would raise the count.
int pairingWindowsOpen() {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        count += widget->windowTitle() == QStringLiteral("Bluetooth MIDI") ? 1 : 0;
    }
    return count;
}

} // namespace

class BluetoothMIDIButtonTest : public QObject {
    Q_OBJECT

private slots:
    // BluetoothMIDIWindow::window() keeps one window across cases; hiding it stops a window opened
    // in one case from counting as open in the next.
    void cleanup() {
        if (QWidget* window = BluetoothMIDIWindow::window()) {
            window->hide();
        }
    }

    void opensTheFirstInstalledBluetoothSettings_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("startSucceeds");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ownWindow");
        // Both programs are installed but the second listed is started, so the choice follows the
        // button's own order of preference, not the order of the installed list.
        QTest::newRow("blueman first")
            << QStringList{"gnome-control-center", "blueman-manager"} << true
            << "/usr/bin/blueman-manager" << QStringList() << false;
        QTest::newRow("desktop settings on the Bluetooth page")
            << QStringList{"gnome-control-center"} << true << "/usr/bin/gnome-control-center"
            << QStringList{"bluetooth"} << false;
        // The start is attempted and fails, and the button then shows its own window.
        QTest::newRow("a program that fails to start falls back to our window")
            << QStringList{"blueman-manager"} << false << "/usr/bin/blueman-manager"
            << QStringList() << true;
    }

    void opensTheFirstInstalledBluetoothSettings() {
        QFETCH(QStringList, installed);
        QFETCH(bool, startSucceeds);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, ownWindow);
        FakePrograms programs{installed, startSucceeds, {}};
        BluetoothMIDIButton button(programs.launcher());
        button.bluetoothButton()->click();
        // Exactly one start per click, with the full path returned by the lookup and the arguments
        // the row expects.
        QCOMPARE(programs.started.size(), 1u);
        QCOMPARE(programs.started.front().first, program);
        QCOMPARE(programs.started.front().second, arguments);
        QWidget* window = BluetoothMIDIWindow::window();
        QCOMPARE(window != nullptr && window->isVisible(), ownWindow);
    }

    void withoutSettingsOneOwnWindowIsReused() {
        FakePrograms programs;
        BluetoothMIDIButton first(programs.launcher());
        BluetoothMIDIButton second(programs.launcher());
        first.bluetoothButton()->click();
        QWidget* window = BluetoothMIDIWindow::window();
        QVERIFY(window && window->isVisible());
        first.bluetoothButton()->click();
        second.bluetoothButton()->click();
        QCOMPARE(BluetoothMIDIWindow::window(), window);
        QCOMPARE(pairingWindowsOpen(), 1);
        // No program is installed, so each click shows the shared window and nothing is started.
        QVERIFY(programs.started.empty());
    }

    // Without a window manager's title bar, nothing closed the window.
    void escapeOrItsCloseButtonClosesTheWindow_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Close") << false;
    }
    void escapeOrItsCloseButtonClosesTheWindow() {
        QFETCH(bool, escape);
        FakePrograms programs;
        BluetoothMIDIButton button(programs.launcher());
        button.bluetoothButton()->click();
        QWidget* window = BluetoothMIDIWindow::window();
        // Waiting until the window is active lets the Escape key event reach it.
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (escape) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        } else {
            auto* close = window->findChild<QPushButton*>(QStringLiteral("close"));
            QVERIFY(close != nullptr && close->isVisible());
            QCOMPARE(close->text(), QStringLiteral("Close"));
            close->click();
        }
        QVERIFY(!window->isVisible());
        // Opened again, it is the same window.
        button.bluetoothButton()->click();
        QCOMPARE(BluetoothMIDIWindow::window(), window);
        QVERIFY(window->isVisible());
    }

    // The help opened at the screen's corner, a window apart from the main one.
    void thePairingHelpOpensCentredOverItsWindowAsAWindowOfIt() {
        QWidget main;
        auto* column = new QVBoxLayout(&main);
        FakePrograms programs;
        auto* button = new BluetoothMIDIButton(programs.launcher());
        column->addWidget(button);
        // The whole screen, so that the help fits over it whatever its text needs.
        main.setGeometry(main.screen()->availableGeometry());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        button->bluetoothButton()->click();
        QWidget* window = BluetoothMIDIWindow::window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->isWindow());
        QCOMPARE(window->parentWidget(), &main);
        QCOMPARE(window->windowHandle()->transientParent(), main.windowHandle());
        QVERIFY(!window->isModal());
        // Matching frame centres place the help over the main window rather than at a screen
        // corner.
        QCOMPARE(window->frameGeometry().center(), main.frameGeometry().center());

        // Opened again after the main window moved, it opens over it there.
        window->close();
        // Pulling the top-left corner in by 60 and 40 pixels moves the main window's centre by 30
        // and 20, so matching centres again show the help is re-centred on each opening.
        main.setGeometry(main.screen()->availableGeometry().adjusted(60, 40, 0, 0));
        button->bluetoothButton()->click();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->frameGeometry().center(), main.frameGeometry().center());
    }

    // Closing the main window left the program running for the help window alone.
    void thePairingHelpKeepsNoApplicationRunning() {
        QWidget main;
        main.show();
        FakePrograms programs;
        BluetoothMIDIButton button(programs.launcher());
        button.bluetoothButton()->click();
        QVERIFY(QTest::qWaitForWindowExposed(BluetoothMIDIWindow::window()));
        // lastWindowClosed fires once main closes only if the help window, transient for main,
        // does not count as keeping the application open.
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        // Zero delay, so main closes only once exec below is running and can quit on that signal.
        QTimer::singleShot(0, &main, &QWidget::close);
        QTimer bound; // in case nothing quits; gone with the test
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, qApp, &QCoreApplication::quit);
        // Five seconds is only an upper bound; quitting on the last closed window returns from
        // exec sooner.
        bound.start(5000);
        QApplication::exec();
        QCOMPARE(lastClosed.count(), 1);
    }

    void midiConnectionsOnlyWithAnInstalledEditor_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("program");
        QTest::newRow("none") << QStringList{"blueman-manager"} << QString();
        // With both editors installed the row expects the second listed one, so the button's own
        // preference decides here too.
        QTest::newRow("qpwgraph") << QStringList{"aconnectgui", "qpwgraph"} << "/usr/bin/qpwgraph";
        QTest::newRow("aconnectgui") << QStringList{"aconnectgui"} << "/usr/bin/aconnectgui";
    }

    void midiConnectionsOnlyWithAnInstalledEditor() {
        QFETCH(QStringList, installed);
        QFETCH(QString, program);
        FakePrograms programs{installed, true, {}};
        BluetoothMIDIButton button(programs.launcher());
        QPushButton* connections = button.midiConnectionsButton();
        // The connections button is hidden, not merely disabled, when no editor is installed.
        QCOMPARE(connections->isHidden(), program.isEmpty());
        QCOMPARE(connections->text(), QStringLiteral("MIDI connections"));
        if (program.isEmpty()) {
            return;
        }
        connections->click();
        QCOMPARE(programs.started.size(), 1u);
        QCOMPARE(programs.started.front().first, program);
        // The editor is started without arguments.
        QVERIFY(programs.started.front().second.isEmpty());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::BluetoothMIDIButtonTest)
#include "bluetooth_midi_button_test.moc"
