#include "app/platform/held_keys.h"
#include "tests/app/support/x_keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace veltoria {

namespace {

using test::XKeyboard;

// A widget that keeps the focus and writes down each key event it gets.
class KeyLog : public QWidget {
public:
    KeyLog() { setFocusPolicy(Qt::StrongFocus); }

    QStringList events;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        events << (event->isAutoRepeat() ? QStringLiteral("repeat") : QStringLiteral("press"));
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        events << (event->isAutoRepeat() ? QStringLiteral("release of a repeat")
                                         : QStringLiteral("release"));
    }
};

// A window of its own holding a key log with the focus, shown and active.
struct LogWindow {
    QWidget window;
    KeyLog* log = new KeyLog;

    LogWindow() {
        (new QVBoxLayout(&window))->addWidget(log);
        window.resize(200, 120);
        window.show();
        log->setFocus();
        activate();
    }

    void activate() {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    QWindow* handle() const { return window.windowHandle(); }
};

} // namespace

class HeldKeysTest : public QObject {
    Q_OBJECT

private slots:
    // Without the marks, a button clicked by Space or Return on the press acted once per repeat,
    // and nothing could tell the key's first press from its repeats.
    void aHeldKeyReadsAsWhereRepeatsComeMarked() {
        XKeyboard keys;
        const HeldKeys held(keys.stillDown());
        LogWindow w;
        keys.press(w.handle(), Qt::Key_A, Qt::NoModifier, 4);
        keys.release(w.handle(), Qt::Key_A);
        QCOMPARE(w.log->events, (QStringList{"press", "repeat", "repeat", "repeat", "release"}));

        // Pressed again once let go, the key goes down afresh.
        keys.press(w.handle(), Qt::Key_A);
        keys.release(w.handle(), Qt::Key_A);
        QCOMPARE(w.log->events.mid(5), (QStringList{"press", "release"}));
    }

    void aShortcutActsOnRepeatsOnlyWhenItRepeats_data() {
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("activations");
        QTest::newRow("a shortcut that repeats") << true << 4;
        QTest::newRow("one that does not") << false << 1;
    }
    void aShortcutActsOnRepeatsOnlyWhenItRepeats() {
        QFETCH(bool, autoRepeat);
        QFETCH(int, activations);
        XKeyboard keys;
        const HeldKeys held(keys.stillDown());
        LogWindow w;
        QShortcut shortcut(QKeySequence(Qt::Key_F5), &w.window);
        shortcut.setAutoRepeat(autoRepeat);
        QSignalSpy activated(&shortcut, &QShortcut::activated);
        keys.press(w.handle(), Qt::Key_F5, Qt::NoModifier, 4);
        keys.release(w.handle(), Qt::Key_F5);
        QCOMPARE(activated.count(), activations);
    }

    // The press closed a window, the window manager gave the focus to another, and the key's
    // repeats and its release acted there: a held Escape went back a page in the main window
    // after closing a window over it.
    void aKeyDoesNothingInAnotherWindowThanTheOneItWentDownIn_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("the window closed") << false;
        QTest::newRow("the window deleted") << true;
    }
    void aKeyDoesNothingInAnotherWindowThanTheOneItWentDownIn() {
        QFETCH(bool, deleted);
        XKeyboard keys;
        const HeldKeys held(keys.stillDown());
        LogWindow behind;
        QShortcut goBack(QKeySequence(Qt::Key_Escape), &behind.window);
        QSignalSpy wentBack(&goBack, &QShortcut::activated);
        auto front = std::make_unique<LogWindow>();
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), &front->window);
        connect(close, &QShortcut::activated, &front->window, &QWidget::close);

        keys.press(front->handle(), Qt::Key_Escape);
        QVERIFY(!front->window.isVisible());
        if (deleted) {
            front.reset();
        }
        behind.activate(); // as the window manager does
        keys.press(behind.handle(), Qt::Key_Escape, Qt::NoModifier, 10);
        keys.release(behind.handle(), Qt::Key_Escape);
        QCOMPARE(wentBack.count(), 0);
        QCOMPARE(behind.log->events, QStringList());

        // The next press is the key's own again.
        keys.press(behind.handle(), Qt::Key_Escape);
        keys.release(behind.handle(), Qt::Key_Escape);
        QCOMPARE(wentBack.count(), 1);
    }

    // A menu opened by a key's press, and the one it closed: the repeats reached the menu (or
    // the card under it) and the release clicked what had the focus.
    void aKeyDoesNothingInAPopupItDidNotGoDownIn_data() {
        QTest::addColumn<bool>("pressOpensTheMenu");
        QTest::newRow("a menu the press opened") << true;
        QTest::newRow("the window under the menu the press closed") << false;
    }
    void aKeyDoesNothingInAPopupItDidNotGoDownIn() {
        QFETCH(bool, pressOpensTheMenu);
        XKeyboard keys;
        const HeldKeys held(keys.stillDown());
        LogWindow w;
        QPointer<QMenu> menu = new QMenu(&w.window);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* first = menu->addAction(QStringLiteral("First"));
        QSignalSpy triggered(first, &QAction::triggered);
        const auto openMenu = [&] {
            menu->popup(w.window.mapToGlobal(QPoint(10, 10)));
            menu->setActiveAction(first);
        };
        QShortcut open(QKeySequence(Qt::Key_Return), &w.window);
        connect(&open, &QShortcut::activated, menu, openMenu);
        if (!pressOpensTheMenu) {
            openMenu();
            QTRY_VERIFY(menu->isVisible());
        }

        keys.press(w.handle(), Qt::Key_Return);
        QTRY_COMPARE(menu.isNull(), !pressOpensTheMenu);
        QCOMPARE(triggered.count(), pressOpensTheMenu ? 0 : 1);
        keys.press(w.handle(), Qt::Key_Return, Qt::NoModifier, 10);
        keys.release(w.handle(), Qt::Key_Return);
        QCOMPARE(triggered.count(), pressOpensTheMenu ? 0 : 1);
        QCOMPARE(w.log->events, QStringList());
        QCOMPARE(menu.isNull(), !pressOpensTheMenu);
        if (menu) {
            menu->close();
        }
    }

    // A key let go while another program had the keyboard leaves no key down here: its next
    // press is a press, wherever it comes.
    void aKeyLetGoWhileAnotherProgramHadTheKeyboardIsForgotten() {
        XKeyboard keys;
        const HeldKeys held(keys.stillDown());
        LogWindow first;
        keys.press(first.handle(), Qt::Key_A);
        keys.releaseElsewhere(Qt::Key_A);
        LogWindow second; // takes the focus
        keys.press(second.handle(), Qt::Key_A);
        keys.release(second.handle(), Qt::Key_A);
        QCOMPARE(second.log->events, (QStringList{"press", "release"}));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::HeldKeysTest)
#include "held_keys_test.moc"
