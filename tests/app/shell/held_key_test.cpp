#include "app/device/bluetooth_midi_button.h"
#include "app/device/connection_card.h"
#include "app/platform/held_keys.h"
#include "app/shell/content_view.h"
#include "app/shell/home_view.h"
#include "app/sound/mapping_view.h"
#include "app/sound/preset_card.h"
#include "app/sound/presets_view.h"
#include "app/sound/sound_dialogs.h"
#include "tests/app/support/shown_window.h"
#include "tests/app/support/x_keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>

namespace veltoria {

namespace {

using Window = test::ShownWindow;

// What a case checks once the key is let go.
using Outcome = std::function<void()>;

// Whether `window` gets the keyboard. A window over another counts as active as soon as that
// one is, before it has the focus itself.
bool hasTheKeyboard(QWidget* window) {
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// One place where a held key's press closes what it went down in, after which the window
// manager gives the focus back to the main window: what to open there, the key, and what must
// hold once the key is let go.
struct Case {
    const char* name;
    ConnectionCard::State state;
    // Opens the place and returns the window the key goes down in, and the check.
    std::pair<QWindow*, Outcome> (*open)(Window&);
    Qt::Key key;
};

std::pair<QWindow*, Outcome> pairingHelp(Window& w) {
    w.open(AppTab::settings, {SettingsPage::connection});
    BluetoothMIDIWindow::show(w.view.get());
    QWidget* help = BluetoothMIDIWindow::window();
    if (!hasTheKeyboard(help)) {
        return {};
    }
    return {help->windowHandle(), [&w, help] {
                QVERIFY(!help->isVisible());
                // The repeats went back a page: to Settings, then out of it.
                QCOMPARE(w.rig.model->settingsPath(),
                         std::vector<SettingsPage>{SettingsPage::connection});
            }};
}

std::pair<QWindow*, Outcome> cardMenu(Window& w) {
    w.open(AppTab::presets, {});
    PresetCard* card = w.view->presets()->builtInCard("tilt-melody");
    card->setFocus(Qt::TabFocusReason);
    qt_handleKeyEvent(w.view->windowHandle(), QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    qt_handleKeyEvent(w.view->windowHandle(), QEvent::KeyRelease, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        return {};
    }
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Duplicate as my preset")) {
            menu->setActiveAction(action);
        }
    }
    const std::size_t presets = w.rig.model->sound().presets().size();
    auto clicks = std::make_shared<QSignalSpy>(card, &PresetCard::clicked);
    // The key goes to the window with the focus, which hands it to its open menu.
    return {w.view->windowHandle(), [&w, presets, clicks] {
                QVERIFY(QApplication::activePopupWidget() == nullptr);
                QCOMPARE(w.rig.model->sound().presets().size(), presets + 1);
                // Focused again once the menu closed, the card was clicked by the release,
                // which replaced the current sound.
                QCOMPARE(clicks->count(), 0);
            }};
}

std::pair<QWindow*, Outcome> saveAsDialog(Window& w) {
    MappingView* editor = w.editBuiltIn();
    QAbstractButton* saveAs = editor->saveAsButton();
    saveAs->setFocus(Qt::TabFocusReason); // as Return left it, having opened the dialog
    saveAs->click();
    SaveAsDialog* dialog = editor->saveAsDialog();
    if (dialog == nullptr || !hasTheKeyboard(dialog)) {
        return {};
    }
    const std::size_t presets = w.rig.model->sound().presets().size();
    return {dialog->windowHandle(), [&w, editor, presets] {
                QCOMPARE(w.rig.model->sound().presets().size(), presets + 1);
                // The repeats pressed "Save as new…" again: the dialog opened once more.
                QTRY_VERIFY(editor->saveAsDialog() == nullptr ||
                            !editor->saveAsDialog()->isVisible());
            }};
}

std::pair<QWindow*, Outcome> dialogOverHome(Window& w) {
    w.open(AppTab::home, {});
    // A dialog that Return's press closes: its text field has the focus, and its default
    // button answers the key as it goes down.
    auto* dialog =
        new SaveAsDialog(QStringLiteral("Save preset"), QStringLiteral("Mine"), w.view.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto saved = std::make_shared<QSignalSpy>(dialog, &SaveAsDialog::saved);
    dialog->open();
    if (!hasTheKeyboard(dialog)) {
        return {};
    }
    QAbstractButton* connect = w.view->home()->connectionCard()->connectButton();
    auto connects = std::make_shared<QSignalSpy>(connect, &QAbstractButton::clicked);
    return {dialog->windowHandle(), [saved, connects] {
                QCOMPARE(saved->count(), 1);
                QVERIFY(QApplication::activeModalWidget() == nullptr);
                // Home's Return, "Connect", answered the repeats.
                QCOMPARE(connects->count(), 0);
            }};
}

const Case cases[] = {
    {"Escape in the pairing help over Settings", ConnectionCard::State::connected, pairingHelp,
     Qt::Key_Escape},
    {"Return on a card menu's Duplicate", ConnectionCard::State::connected, cardMenu,
     Qt::Key_Return},
    {"Return in the save-as dialog", ConnectionCard::State::connected, saveAsDialog,
     Qt::Key_Return},
    {"Return in a dialog over Home", ConnectionCard::State::found, dialogOverHome, Qt::Key_Return},
};

} // namespace

class HeldKeyTest : public QObject {
    Q_OBJECT

private slots:
    // A key held down for a second and a half acts once, where it went down.
    void aHeldKeyActsOnlyWhereItWentDown_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(cases)); ++i) {
            QTest::newRow(cases[i].name) << i;
        }
    }
    void aHeldKeyActsOnlyWhereItWentDown() {
        QFETCH(int, index);
        const Case& c = cases[index];
        test::XKeyboard keys;
        const HeldKeys held(keys.stillDown()); // as the program has it under X
        Window w(c.state);
        QVERIFY(w.active());
        const auto [window, outcome] = c.open(w);
        QVERIFY(window != nullptr);

        keys.press(window, c.key);
        w.settle();
        // The window manager gives the focus back to the main window, which then gets the
        // key's repeats and its release.
        w.view->activateWindow();
        QVERIFY(hasTheKeyboard(w.view.get()));
        keys.press(w.view->windowHandle(), c.key, Qt::NoModifier, 40);
        keys.release(w.view->windowHandle(), c.key);
        w.settle();
        outcome();
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::HeldKeyTest)
#include "held_key_test.moc"
