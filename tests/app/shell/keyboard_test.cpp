#include "app/device/bluetooth_midi_button.h"
#include "app/device/endpoint_picker.h"
#include "app/firmware/firmware_view.h"
#include "app/instrument/instrument_controls.h"
#include "app/instrument/instrument_entry_card.h"
#include "app/live/segmented_picker.h"
#include "app/live/sensors_view.h"
#include "app/look/capsule_button.h"
#include "app/look/focus_ring.h"
#include "app/look/icon_library.h"
#include "app/look/link_button.h"
#include "app/look/segment_button.h"
#include "app/look/stepper.h"
#include "app/look/toggle_switch.h"
#include "app/shell/content_view.h"
#include "app/shell/home_view.h"
#include "app/shell/settings_list.h"
#include "app/shell/settings_view.h"
#include "app/sound/config_json_editor.h"
#include "app/sound/mapping_view.h"
#include "app/sound/preset_card.h"
#include "app/sound/presets_view.h"
#include "app/sound/sound_dialogs.h"
#include "tests/app/support/shown_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(veltoria::AppTab)
Q_DECLARE_METATYPE(std::vector<veltoria::SettingsPage>)

namespace veltoria {

using test::AppModelRig;

namespace {

using Window = test::ShownWindow;

// The sound editor opened on every parameter, and the field of the parameter `key`, or the
// first of its parameter fields.
QLineEdit* parameterField(Window& w, const QString& key = {}) {
    w.rig.model->setTab(AppTab::presets);
    w.view->presets()->showEditor();
    w.settle();
    w.view->presets()->editor()->everyParameterButton()->click();
    w.settle();
    for (QLineEdit* field : w.view->presets()->editor()->findChildren<QLineEdit*>()) {
        if (key.isEmpty() || field->accessibleName() == key) {
            return field;
        }
    }
    return nullptr;
}

// Where `widget` stands in the window with every page scrolled to its top, so that places
// compare however far Tab has scrolled a page.
QRect placeOf(const QWidget* widget) {
    QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (const auto* area = qobject_cast<const QScrollArea*>(up);
            area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(widget)) {
            at = area->viewport()->mapTo(widget->window(), QPoint(0, 0)) +
                 widget->mapTo(area->widget(), QPoint(0, 0));
        }
    }
    return {at, widget->size()};
}

// Whether `b` comes after `a` when reading the window: on a later line, on the same line
// further right, or at the top of a column right of `a`'s.
bool readsAfter(const QWidget* a, const QWidget* b) {
    const QRect first = placeOf(a);
    const QRect second = placeOf(b);
    const bool sameLine = second.top() < first.bottom() && second.bottom() > first.top();
    if (sameLine) {
        return second.center().x() > first.center().x();
    }
    return second.center().y() > first.bottom() || second.left() >= first.right();
}

// A widget as a failure message names it: its class, its text and where it stands.
QString describe(const QWidget* widget) {
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const QString text = button != nullptr ? button->text() : widget->accessibleName();
    const QPoint at = placeOf(widget).topLeft();
    return QStringLiteral("%1 \"%2\" at %3,%4")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text)
        .arg(at.x())
        .arg(at.y());
}

// The widgets Tab visits from `start` on, until it comes back to `start` (or gives up).
std::vector<QWidget*> tabWalk(Window& w, QWidget* start) {
    start->setFocus(Qt::ShortcutFocusReason);
    std::vector<QWidget*> visited{start};
    for (int i = 0; i < 200; ++i) {
        w.press(Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr || now == start) {
            break;
        }
        visited.push_back(now);
    }
    return visited;
}

// Scrolls the page holding `widget` so that it and its focus ring are in view, as Tab does.
void bringIntoView(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(widget, 8, 8);
        }
    }
}

// A picture of `widget` and the room round it where its focus ring goes, as the window shows
// them.
QImage pictureOf(QWidget* widget) {
    const int room = qCeil(FocusRing::reach) + 1;
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    return widget->window()->grab(area.adjusted(-room, -room, room, room)).toImage();
}

// One way into a page and back out of it: what opens the page, the key pressed on it, whether
// the page then shows, and how the user goes back.
struct DrillDown {
    const char* name;
    AppTab tab;
    std::vector<SettingsPage> path;
    QWidget* (*opener)(Window&);
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool (*opened)(Window&);
    void (*back)(Window&);
};

QWidget* settingsRow(Window& w, SettingsPage page) {
    return w.view->settings()->rootList()->rowOf(page);
}

bool settingsPathIs(Window& w, std::vector<SettingsPage> path) {
    return w.rig.model->settingsPath() == path;
}

void escape(Window& w) {
    w.press(Qt::Key_Escape);
}

const DrillDown drillDowns[] = {
    {"Settings row, Space",
     AppTab::settings,
     {},
     [](Window& w) { return settingsRow(w, SettingsPage::connection); },
     Qt::Key_Space,
     Qt::NoModifier,
     [](Window& w) { return settingsPathIs(w, {SettingsPage::connection}); },
     escape},
    {"Settings row, Return",
     AppTab::settings,
     {},
     [](Window& w) { return settingsRow(w, SettingsPage::device); },
     Qt::Key_Return,
     Qt::NoModifier,
     [](Window& w) { return settingsPathIs(w, {SettingsPage::device}); },
     escape},
    {"Settings row, Enter on the keypad",
     AppTab::settings,
     {},
     [](Window& w) { return settingsRow(w, SettingsPage::about); },
     Qt::Key_Enter,
     Qt::KeypadModifier,
     [](Window& w) { return settingsPathIs(w, {SettingsPage::about}); },
     escape},
    {"Settings row, the back button",
     AppTab::settings,
     {},
     [](Window& w) { return settingsRow(w, SettingsPage::monitor); },
     Qt::Key_Space,
     Qt::NoModifier,
     [](Window& w) { return settingsPathIs(w, {SettingsPage::monitor}); },
     [](Window& w) {
         w.view->settings()->backButton()->setFocus(Qt::TabFocusReason);
         w.press(Qt::Key_Space);
     }},
    {"Settings row, Alt+Left",
     AppTab::settings,
     {},
     [](Window& w) { return settingsRow(w, SettingsPage::mapping); },
     Qt::Key_Space,
     Qt::NoModifier,
     [](Window& w) { return settingsPathIs(w, {SettingsPage::mapping}); },
     [](Window& w) { w.press(Qt::Key_Left, Qt::AltModifier); }},
    {"firmware page's link to the assistant",
     AppTab::settings,
     {SettingsPage::firmware},
     [](Window& w) -> QWidget* {
         return static_cast<FirmwareView*>(w.view->settings()->page(0))->assistantLink();
     },
     Qt::Key_Space,
     Qt::NoModifier,
     [](Window& w) {
         return settingsPathIs(w, {SettingsPage::firmware, SettingsPage::firmwareAssistant});
     },
     escape},
    {"preset card's Edit",
     AppTab::presets,
     {},
     [](Window& w) -> QWidget* { return w.view->presets()->builtInCard("theremin")->editButton(); },
     Qt::Key_Space,
     Qt::NoModifier,
     [](Window& w) { return w.view->presets()->editor() != nullptr; },
     escape},
    {"preset card's Edit, Return",
     AppTab::presets,
     {},
     [](Window& w) -> QWidget* {
         return w.view->presets()->builtInCard("tilt-scale")->editButton();
     },
     Qt::Key_Return,
     Qt::NoModifier,
     [](Window& w) { return w.view->presets()->editor() != nullptr; },
     escape},
    {"New preset",
     AppTab::presets,
     {},
     [](Window& w) -> QWidget* { return w.view->presets()->newPresetButton(); },
     Qt::Key_Space,
     Qt::NoModifier,
     [](Window& w) { return w.view->presets()->editor() != nullptr; },
     escape},
    {"instrument entry card",
     AppTab::presets,
     {},
     [](Window& w) -> QWidget* {
         return w.view->presets()->findChild<InstrumentEntryCard*>()->openButton();
     },
     Qt::Key_Space,
     Qt::NoModifier,
     [](Window& w) { return w.view->presets()->instrumentScreen() != nullptr; },
     escape},
};

// Presses a key as the window system delivers it: to the window with the keyboard focus, which
// hands it to its open popup, if any.
void pressInWindow(Window& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w.view->windowHandle(), key, modifiers);
    w.settle();
}

// How the window system hands a held key's repeats over.
enum class Repeats {
    // Each a release and a press, both marked as repeats (Wayland).
    markedPairs,
    // Each a further press, not marked (X, asked to repeat keys so).
    pressesAlone,
};

// A key held down, delivered to whichever window has the focus at each event: the press, then
// `repeats` of the key's repeats.
void holdDown(Qt::Key key, Qt::KeyboardModifiers modifiers, int repeats,
              Repeats how = Repeats::markedPairs) {
    qt_handleKeyEvent(QGuiApplication::focusWindow(), QEvent::KeyPress, key, modifiers);
    for (int i = 0; i < repeats; ++i) {
        const bool marked = how == Repeats::markedPairs;
        if (marked) {
            qt_handleKeyEvent(QGuiApplication::focusWindow(), QEvent::KeyRelease, key, modifiers,
                              QString(), true);
        }
        qt_handleKeyEvent(QGuiApplication::focusWindow(), QEvent::KeyPress, key, modifiers,
                          QString(), marked);
    }
    QCoreApplication::processEvents();
}

// The held key let go.
void letGo(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    qt_handleKeyEvent(QGuiApplication::focusWindow(), QEvent::KeyRelease, key, modifiers);
    QCoreApplication::processEvents();
}

// A page with a way back and a popup to open over it: a combo box's list, or a menu.
struct PopupPlace {
    const char* name;
    AppTab tab;
    std::vector<SettingsPage> path;
    bool instrument; // the instrument page, pushed on the Presets tab
    void (*open)(Window&);
};

void openList(QComboBox* box) {
    QVERIFY(box != nullptr && box->isVisible());
    box->setFocus(Qt::MouseFocusReason); // as the click that opens it gives it
    box->showPopup();
}

QComboBox* comboNamed(QWidget* page, const QString& name) {
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        if (box->accessibleName() == name) {
            return box;
        }
    }
    return nullptr;
}

const PopupPlace popupPlaces[] = {
    {"Connection's Replies from list",
     AppTab::settings,
     {SettingsPage::connection},
     false,
     [](Window& w) {
         for (EndpointPicker* picker :
              w.view->settings()->page(0)->findChildren<EndpointPicker*>()) {
             if (picker->title() == QStringLiteral("Replies from")) {
                 openList(picker->comboBox());
             }
         }
     }},
    {"Sound & mapping's MIDI channel list",
     AppTab::settings,
     {SettingsPage::mapping},
     false,
     [](Window& w) {
         openList(comboNamed(w.view->settings()->page(0), QStringLiteral("MIDI channel")));
     }},
    {"instrument page's Scale list",
     AppTab::presets,
     {},
     true,
     [](Window& w) {
         openList(w.view->presets()
                      ->instrumentScreen()
                      ->findChild<InstrumentControls*>()
                      ->scalePicker());
     }},
    {"a menu over Connection",
     AppTab::settings,
     {SettingsPage::connection},
     false,
     [](Window& w) {
         QWidget* page = w.view->settings()->page(0);
         auto* menu = new QMenu(page);
         menu->setAttribute(Qt::WA_DeleteOnClose);
         menu->addAction(QStringLiteral("One"));
         menu->addAction(QStringLiteral("Two"));
         menu->popup(page->mapToGlobal(QPoint(40, 40)));
     }},
};

bool onPage(Window& w, const PopupPlace& place) {
    return w.rig.model->tab() == place.tab && w.rig.model->settingsPath() == place.path &&
           w.rig.model->appInstrument().showInstrument() == place.instrument;
}

// Home's situation with one control of ours beside Connect: Return is the window's default
// action, which a focused control has to win over.
struct DefaultActionWindow {
    AppModelRig rig;
    QWidget window;
    ConnectionCard* card = nullptr;

    explicit DefaultActionWindow(QWidget* control) {
        test::reach(rig, ConnectionCard::State::found);
        auto* column = new QVBoxLayout(&window);
        card = new ConnectionCard(*rig.model);
        column->addWidget(card);
        column->addWidget(control);
        window.show();
        window.activateWindow();
    }
};

// Whether a button was down each time it was painted: what the screen shows of it.
class DownWhenPainted : public QObject {
public:
    explicit DownWhenPainted(QAbstractButton* button) : button_(button) {
        button->installEventFilter(this);
    }

    /// Down at the last paint; none before the first.
    std::optional<bool> last() const { return last_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            last_ = button_->isDown();
        }
        return false;
    }

private:
    QAbstractButton* button_;
    std::optional<bool> last_;
};

// One kind of control of ours that Return presses, made alone, and the button that takes the
// press.
struct ControlKind {
    const char* name;
    QWidget* (*make)();
    QAbstractButton* (*button)(QWidget*);
};

QAbstractButton* itself(QWidget* control) {
    return static_cast<QAbstractButton*>(control);
}

const ControlKind controlKinds[] = {
    {"capsule button",
     []() -> QWidget* { return new PrimaryButton(QStringLiteral("Change sound")); }, itself},
    {"icon button",
     []() -> QWidget* {
         auto* button = new SecondaryButton(QStringLiteral("All notes off"));
         button->setIcon(IconLibrary::templateIcon(QStringLiteral("speaker.slash"), Qt::white));
         return button;
     },
     itself},
    {"link button", []() -> QWidget* { return new LinkButton(QStringLiteral("Edit")); }, itself},
    {"preset card",
     []() -> QWidget* {
         auto* card = new PresetCard;
         PresetCard::Face face;
         face.name = QStringLiteral("Theremin");
         face.symbol = QStringLiteral("waveform");
         card->setFace(face);
         return card;
     },
     itself},
    {"segment button", []() -> QWidget* { return new SegmentButton(QStringLiteral("Major")); },
     itself},
    {"picker segment",
     []() -> QWidget* {
         auto* picker = new SegmentedPicker;
         picker->addSegment(QStringLiteral("Touch"), 0);
         picker->addSegment(QStringLiteral("Motion"), 1);
         return picker;
     },
     [](QWidget* picker) { return static_cast<SegmentedPicker*>(picker)->segment(1); }},
    {"settings row",
     []() -> QWidget* {
         return new SettingsRow(SettingsPage::about, QStringLiteral("About Veltoria"), std::nullopt,
                                QStringLiteral("info.circle"));
     },
     itself},
};

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void backKeysLeaveTheSettingsPage_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier);
        QTest::newRow("Back") << int(Qt::Key_Back) << int(Qt::NoModifier);
    }
    void backKeysLeaveTheSettingsPage() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window w;
        QVERIFY(w.active());
        w.rig.model->setTab(AppTab::settings);
        w.rig.model->setSettingsPath({SettingsPage::connection, SettingsPage::device});
        w.settle();
        w.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w.rig.model->settingsPath(), std::vector{SettingsPage::connection});
        w.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(w.rig.model->settingsPath().empty());
        // At the root there is nowhere to go back to.
        w.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(w.rig.model->settingsPath().empty());
    }

    // The mouse's back button did nothing, as file managers' and browsers' back buttons do not.
    void theMouseBackButtonGoesBackWhereverItIsPressed_data() {
        QTest::addColumn<bool>("onList");
        QTest::newRow("on the page") << false;
        QTest::newRow("on a list's box, which opens for any button") << true;
    }
    void theMouseBackButtonGoesBackWhereverItIsPressed() {
        QFETCH(bool, onList);
        Window w;
        QVERIFY(w.active());
        w.open(AppTab::settings, {SettingsPage::connection});
        QWidget* page = w.view->settings()->page(0);
        QWidget* target = onList ? page->findChildren<EndpointPicker*>().front()->comboBox() : page;
        QVERIFY(target->isVisible());
        QTest::mouseClick(target, Qt::BackButton, Qt::NoModifier, target->rect().center());
        w.settle();
        QVERIFY(w.rig.model->settingsPath().empty());
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

    // Escape in an open list closed the list and, in the same key press, left the page.
    void aBackKeyInAnOpenPopupStaysWithThePopup_data() {
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const auto row = [](int place, const char* key, Qt::Key code, Qt::KeyboardModifiers mods) {
            QTest::addRow("%s, %s", popupPlaces[place].name, key)
                << place << int(code) << int(mods);
        };
        row(0, "Escape", Qt::Key_Escape, Qt::NoModifier);
        row(0, "Backspace", Qt::Key_Backspace, Qt::NoModifier);
        row(0, "Alt+Left", Qt::Key_Left, Qt::AltModifier);
        row(0, "Back", Qt::Key_Back, Qt::NoModifier);
        row(1, "Escape", Qt::Key_Escape, Qt::NoModifier);
        row(2, "Escape", Qt::Key_Escape, Qt::NoModifier);
        // Not Alt+Left in a menu: Alt alone closes a menu, so Left then goes to the window.
        row(3, "Escape", Qt::Key_Escape, Qt::NoModifier);
        row(3, "Backspace", Qt::Key_Backspace, Qt::NoModifier);
        row(3, "Back", Qt::Key_Back, Qt::NoModifier);
    }
    void aBackKeyInAnOpenPopupStaysWithThePopup() {
        QFETCH(int, place);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const PopupPlace& p = popupPlaces[place];
        Window w;
        QVERIFY(w.active());
        w.open(p.tab, p.path, p.instrument);
        p.open(w);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);

        pressInWindow(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(onPage(w, p));
        if (key == Qt::Key_Escape) {
            QVERIFY(QApplication::activePopupWidget() == nullptr);
        } else if (QApplication::activePopupWidget() != nullptr) {
            pressInWindow(w, Qt::Key_Escape);
            QVERIFY(QApplication::activePopupWidget() == nullptr);
            QVERIFY(onPage(w, p));
        }
        // With the popup closed, the next Escape goes back. (The offscreen platform can leave the
        // window inactive once a popup closes; a desktop keeps it active throughout.)
        w.view->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(w.view.get()));
        pressInWindow(w, Qt::Key_Escape);
        QVERIFY(!onPage(w, p));
    }

    // Return and Enter did nothing on a focused button or card outside a dialog, and Home's
    // Connect took Return from whatever had the focus.
    void aFocusedControlAnswersReturnAheadOfConnect_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("heldAtRelease");
        // Let go with Shift, Ctrl or Alt down, Return left the button down and clicked nothing.
        const std::pair<const char*, Qt::KeyboardModifier> laterModifiers[] = {
            {"Shift", Qt::ShiftModifier},
            {"Ctrl", Qt::ControlModifier},
            {"Alt", Qt::AltModifier},
        };
        for (int kind = 0; kind < int(std::size(controlKinds)); ++kind) {
            const char* name = controlKinds[kind].name;
            QTest::addRow("%s, Return", name)
                << kind << int(Qt::Key_Return) << int(Qt::NoModifier) << int(Qt::NoModifier);
            QTest::addRow("%s, Enter", name)
                << kind << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(Qt::KeypadModifier);
            for (const auto& [modifierName, modifier] : laterModifiers) {
                QTest::addRow("%s, Return let go with %s held", name, modifierName)
                    << kind << int(Qt::Key_Return) << int(Qt::NoModifier) << int(modifier);
            }
        }
    }
    void aFocusedControlAnswersReturnAheadOfConnect() {
        QFETCH(int, kind);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, heldAtRelease);
        const ControlKind& k = controlKinds[kind];
        QWidget* control = k.make();
        DefaultActionWindow w(control);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QAbstractButton* button = k.button(control);
        QSignalSpy pressed(button, &QAbstractButton::clicked);
        QSignalSpy connects(w.card->connectButton(), &QAbstractButton::clicked);
        DownWhenPainted painted(button);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());

        // As Space: down while the key is, however long it is held, and clicked once let go.
        holdDown(Qt::Key(key), Qt::KeyboardModifiers(modifiers), 3);
        QVERIFY(button->isDown());
        QCOMPARE(pressed.count(), 0);
        QTRY_VERIFY(painted.last() == true);
        letGo(Qt::Key(key), Qt::KeyboardModifiers(heldAtRelease));
        QVERIFY(!button->isDown());
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(connects.count(), 0);
        // Drawn up again: the click alone left it drawn pressed until something repainted it.
        QTRY_VERIFY(painted.last() == false);
    }

    // Held on "Save as new…", Return opened the name dialog as it went down, and the key's
    // repeats then pressed the dialog's Save: presets saved under the suggested name, unasked.
    void aHeldReturnOpensTheDialogOnceLetGoAndPressesNothingInIt_data() {
        QTest::addColumn<Repeats>("repeats");
        QTest::newRow("repeats marked as such") << Repeats::markedPairs;
        QTest::newRow("repeats as further presses") << Repeats::pressesAlone;
    }
    void aHeldReturnOpensTheDialogOnceLetGoAndPressesNothingInIt() {
        QFETCH(Repeats, repeats);
        Window w;
        QVERIFY(w.active());
        MappingView* editor = w.editBuiltIn();
        QVERIFY(editor != nullptr);
        QAbstractButton* saveAs = editor->saveAsButton();
        QVERIFY(saveAs->isVisible());
        saveAs->setFocus(Qt::TabFocusReason);
        const std::size_t presets = w.rig.model->sound().presets().size();

        holdDown(Qt::Key_Return, Qt::NoModifier, 4, repeats);
        QVERIFY(saveAs->isDown());
        QVERIFY(editor->saveAsDialog() == nullptr);
        letGo(Qt::Key_Return, Qt::NoModifier);
        QVERIFY(editor->saveAsDialog() != nullptr);
        QTRY_VERIFY(editor->saveAsDialog()->isVisible());
        QCOMPARE(editor->findChildren<SaveAsDialog*>().size(), 1);
        QCOMPARE(w.rig.model->sound().presets().size(), presets);
    }

    // The suggested name had to be deleted before a name of one's own could be typed.
    void typingReplacesTheSuggestedName() {
        Window w;
        QVERIFY(w.active());
        MappingView* editor = w.editBuiltIn();
        editor->saveAsButton()->click();
        SaveAsDialog* dialog = editor->saveAsDialog();
        QVERIFY(dialog != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QLineEdit* name = dialog->nameField();
        QTRY_VERIFY(name->hasFocus());
        QVERIFY(!name->text().isEmpty());
        QCOMPARE(name->selectedText(), name->text());
        QTest::keyClicks(name, QStringLiteral("Mine"));
        QCOMPARE(name->text(), QStringLiteral("Mine"));
    }

    // Only keyboards with a Menu key could open a card's menu.
    void shiftF10OpensAPresetCardsMenu_data() {
        QTest::addColumn<bool>("onEdit");
        QTest::newRow("the card") << false;
        QTest::newRow("its Edit button") << true;
    }
    void shiftF10OpensAPresetCardsMenu() {
        QFETCH(bool, onEdit);
        Window w;
        QVERIFY(w.active());
        w.rig.model->setTab(AppTab::presets);
        w.settle();
        // The first card, whose menu has room on screen below it and to its right.
        PresetCard* card = w.view->presets()->builtInCard("tilt-melody");
        QWidget* focus = onEdit ? static_cast<QWidget*>(card->editButton()) : card;
        focus->setFocus(Qt::TabFocusReason);
        QVERIFY(focus->hasFocus());
        pressInWindow(w, Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("Edit…"));
        // Where the Menu key opens it: over the middle of what has the focus.
        QCOMPARE(menu->pos(), focus->mapToGlobal(focus->rect().center()));
        menu->close();
        QVERIFY(w.view->presets()->editor() == nullptr);
    }

    // Ctrl+Q did nothing: only closing the window quit.
    void ctrlQClosesEveryWindowAsClosingTheWindowDoes_data() {
        QTest::addColumn<bool>("inPairingWindow");
        QTest::newRow("in the window") << false;
        QTest::newRow("in the pairing help beside it") << true;
    }
    void ctrlQClosesEveryWindowAsClosingTheWindowDoes() {
        QFETCH(bool, inPairingWindow);
        Window w;
        QVERIFY(w.active());
        BluetoothMIDIWindow::show(w.view.get()); // a window of the application's own
        QWidget* pairing = BluetoothMIDIWindow::window();
        QVERIFY(QTest::qWaitForWindowExposed(pairing));
        QWidget* from = inPairingWindow ? pairing : static_cast<QWidget*>(w.view.get());
        from->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(from));
        QTest::keyClick(from->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!w.view->isVisible());
        QVERIFY(!pairing->isVisible());
    }

    // With no other button of ours focused, Return stays Home's default action, and with
    // Connect focused it presses Connect once, not a second time through the shortcut.
    void returnOnHomePressesConnectOnce_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("nothing") << QString();
        QTest::newRow("the switch") << QStringLiteral("switch");
        QTest::newRow("the tab bar") << QStringLiteral("tab bar");
        QTest::newRow("Connect itself") << QStringLiteral("Connect");
    }
    void returnOnHomePressesConnectOnce() {
        QFETCH(QString, focus);
        Window w(ConnectionCard::State::found);
        QVERIFY(w.active());
        w.rig.model->setTab(AppTab::home);
        w.settle();
        ConnectionCard* card = w.view->home()->connectionCard();
        QVERIFY(card->connectButton()->isVisible());
        QSignalSpy connects(card->connectButton(), &QAbstractButton::clicked);
        if (focus.isEmpty()) {
            if (QWidget* focused = QApplication::focusWidget()) {
                focused->clearFocus();
            }
        } else {
            QWidget* target = card->connectButton();
            if (focus == QStringLiteral("switch")) {
                target = card->autoConnectToggle();
            } else if (focus == QStringLiteral("tab bar")) {
                target = w.view->tabs()->tabBar();
            }
            target->setFocus(Qt::TabFocusReason);
            QVERIFY(target->hasFocus());
        }
        pressInWindow(w, Qt::Key_Return);
        QCOMPARE(connects.count(), 1);
    }

    void textFieldsKeepReturn() {
        Window w;
        QVERIFY(w.active());
        QLineEdit* field = parameterField(w);
        QVERIFY(field);
        field->setFocus(Qt::TabFocusReason);
        QSignalSpy returned(field, &QLineEdit::returnPressed);
        pressInWindow(w, Qt::Key_Return);
        QCOMPARE(returned.count(), 1);
        QVERIFY(w.view->presets()->editor());

        // The configuration text takes Return as a new line, not as its sheet's "Use".
        ConfigJSONEditor sheet(w.rig.model->sound(), w.view.get());
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        sheet.editor()->setFocus(Qt::TabFocusReason);
        const int lines = sheet.editor()->blockCount();
        QSignalSpy used(sheet.useButton(), &QAbstractButton::clicked);
        QTest::keyClick(sheet.windowHandle(), Qt::Key_Return);
        QCOMPARE(sheet.editor()->blockCount(), lines + 1);
        QCOMPARE(used.count(), 0);
        QVERIFY(sheet.isVisible());
    }

    void escapeLeavesTheInstrumentPageAndTheEditor() {
        Window w;
        QVERIFY(w.active());
        w.rig.model->setTab(AppTab::presets);
        w.view->presets()->showEditor();
        w.rig.model->appInstrument().setShowInstrument(true);
        w.settle();
        QVERIFY(w.view->presets()->instrumentScreen());

        w.press(Qt::Key_Escape);
        QVERIFY(!w.rig.model->appInstrument().showInstrument());
        QVERIFY(!w.view->presets()->instrumentScreen());
        QVERIFY(w.view->presets()->editor());
        w.press(Qt::Key_Escape);
        QVERIFY(!w.view->presets()->editor());
    }

    void backspaceInATextFieldDeletesTextAndStaysOnThePage() {
        Window w;
        QVERIFY(w.active());
        QLineEdit* field = parameterField(w);
        QVERIFY(field);
        field->setFocus(Qt::MouseFocusReason);
        field->setText(QStringLiteral("12"));
        w.press(Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("1"));
        QVERIFY(w.view->presets()->editor());
    }

    // Escape in a field with a digit deleted went back, and the field, losing the focus, applied
    // the value it held.
    void escapeInAFieldDropsItsEditThenGoesBack() {
        Window w;
        QVERIFY(w.active());
        const QPointer<QLineEdit> field = parameterField(w, QStringLiteral("base_note"));
        QVERIFY(field);
        SoundEditing& sound = w.rig.model->sound();
        DeviceConfig draft = sound.draft();
        draft.set(VeltoParam::baseNote, 60);
        sound.setDraft(draft);
        w.settle();
        field->setFocus(Qt::MouseFocusReason);
        QCOMPARE(field->text(), QStringLiteral("60"));
        pressInWindow(w, Qt::Key_End);
        pressInWindow(w, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("6"));

        pressInWindow(w, Qt::Key_Escape);
        QVERIFY(w.view->presets()->editor());
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("60"));
        QVERIFY(field->hasFocus());
        QCOMPARE(sound.draft()[VeltoParam::baseNote], 60);

        pressInWindow(w, Qt::Key_Escape); // nothing left to drop
        QVERIFY(!w.view->presets()->editor());
        QCOMPARE(sound.draft()[VeltoParam::baseNote], 60);
    }

    void tabGoesFromTheTabBarToTheBackLinkAndIntoThePage() {
        Window w;
        QVERIFY(w.active());
        w.rig.model->setTab(AppTab::settings);
        w.rig.model->setSettingsPath({SettingsPage::connection});
        w.settle();
        w.view->tabs()->tabBar()->setFocus(Qt::ShortcutFocusReason);
        w.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.view->settings()->backButton());
        w.press(Qt::Key_Tab);
        QVERIFY(w.view->settings()->page(0)->isAncestorOf(QApplication::focusWidget()));
        w.press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), w.view->settings()->backButton());
    }

    void tabFollowsReadingOrder_data() {
        QTest::addColumn<AppTab>("tab");
        QTest::addColumn<std::vector<SettingsPage>>("path");
        QTest::newRow("Home") << AppTab::home << std::vector<SettingsPage>{};
        QTest::newRow("Presets") << AppTab::presets << std::vector<SettingsPage>{};
        QTest::newRow("Settings") << AppTab::settings << std::vector<SettingsPage>{};
        QTest::newRow("Connection")
            << AppTab::settings << std::vector<SettingsPage>{SettingsPage::connection};
        QTest::newRow("Device") << AppTab::settings
                                << std::vector<SettingsPage>{SettingsPage::device};
        QTest::newRow("Sound & mapping")
            << AppTab::settings << std::vector<SettingsPage>{SettingsPage::mapping};
        QTest::newRow("MIDI monitor")
            << AppTab::settings << std::vector<SettingsPage>{SettingsPage::monitor};
        // The instrument page, pushed on the Presets tab.
        QTest::newRow("Instrument") << AppTab::presets << std::vector<SettingsPage>{};
    }
    void tabFollowsReadingOrder() {
        QFETCH(AppTab, tab);
        QFETCH(std::vector<SettingsPage>, path);
        Window w;
        QVERIFY(w.active());
        w.rig.model->setTab(tab);
        w.rig.model->setSettingsPath(path);
        w.rig.model->appInstrument().setShowInstrument(QByteArray(QTest::currentDataTag()) ==
                                                       "Instrument");
        w.settle();
        const std::vector<QWidget*> visited = tabWalk(w, w.view->tabs()->tabBar());
        QVERIFY(visited.size() > 2);
        // From the tab bar down the page; the walk then wraps round to the tab bar.
        for (std::size_t i = 1; i + 1 < visited.size(); ++i) {
            const QWidget* a = visited[i];
            const QWidget* b = visited[i + 1];
            QVERIFY2(readsAfter(a, b), qPrintable(describe(a) + " before " + describe(b)));
        }
    }

    // Going back from a page opened from the keyboard left no widget with the focus, and the
    // next Tab started again at the top of the page.
    void goingBackGivesTheFocusBackToWhatOpenedThePage_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(drillDowns)); ++i) {
            QTest::newRow(drillDowns[i].name) << i;
        }
    }
    void goingBackGivesTheFocusBackToWhatOpenedThePage() {
        QFETCH(int, index);
        const DrillDown& d = drillDowns[index];
        Window w;
        QVERIFY(w.active());
        w.rig.model->setTab(d.tab);
        w.rig.model->setSettingsPath(d.path);
        w.settle();
        QWidget* opener = d.opener(w);
        QVERIFY(opener != nullptr && opener->isVisible());
        opener->setFocus(Qt::ShortcutFocusReason); // as a key press gives it
        QVERIFY(opener->hasFocus());

        w.press(d.key, d.modifiers);
        QVERIFY(d.opened(w));
        QVERIFY(!opener->isVisible());
        d.back(w);
        QVERIFY(!d.opened(w));
        QCOMPARE(QApplication::focusWidget(), opener);
        QVERIFY(FocusRing::frameOf(opener) != nullptr);
    }

    void tabGoesOnFromTheRowThatOpenedThePage() {
        Window w;
        QVERIFY(w.active());
        w.rig.model->setTab(AppTab::settings);
        w.settle();
        SettingsList* list = w.view->settings()->rootList();
        list->rowOf(SettingsPage::monitor)->setFocus(Qt::ShortcutFocusReason);
        w.press(Qt::Key_Space);
        QCOMPARE(w.rig.model->settingsPath(), std::vector{SettingsPage::monitor});
        w.press(Qt::Key_Escape);
        w.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list->rowOf(SettingsPage::device));
    }

    void everyKindOfControlOfOurOwnDrawsTheFocusRing() {
        Window w;
        QVERIFY(w.active());
        struct Case {
            const char* kind;
            AppTab tab;
            std::vector<SettingsPage> path;
            QWidget* (*find)(Window&);
        };
        const Case cases[] = {
            {"settings row",
             AppTab::settings,
             {},
             [](Window& win) -> QWidget* {
                 return win.view->settings()->rootList()->rowOf(SettingsPage::about);
             }},
            {"preset card",
             AppTab::presets,
             {},
             [](Window& win) -> QWidget* { return win.view->presets()->builtInCard("theremin"); }},
            {"capsule button",
             AppTab::presets,
             {},
             [](Window& win) -> QWidget* { return win.view->presets()->importButton(); }},
            {"stepper",
             AppTab::settings,
             {SettingsPage::mapping},
             [](Window& win) -> QWidget* {
                 for (Stepper* stepper : win.view->settings()->page(0)->findChildren<Stepper*>()) {
                     if (stepper->isVisible()) {
                         return stepper;
                     }
                 }
                 return nullptr;
             }},
            {"link button",
             AppTab::settings,
             {SettingsPage::connection},
             [](Window& win) -> QWidget* { return win.view->settings()->backButton(); }},
            {"switch",
             AppTab::settings,
             {SettingsPage::connection},
             [](Window& win) -> QWidget* {
                 return win.view->settings()->page(0)->findChild<ToggleSwitch*>();
             }},
            {"combo box",
             AppTab::settings,
             {SettingsPage::connection},
             [](Window& win) -> QWidget* {
                 return win.view->settings()->page(0)->findChild<QComboBox*>();
             }},
            {"picker segment",
             AppTab::sensors,
             {},
             [](Window& win) -> QWidget* { return win.view->sensors()->findChild<Segment*>(); }},
            {"segment button",
             AppTab::presets,
             {},
             [](Window& win) -> QWidget* {
                 win.rig.model->appInstrument().setShowInstrument(true);
                 win.settle();
                 return win.view->presets()->instrumentScreen()->findChild<SegmentButton*>();
             }},
        };
        for (const Case& c : cases) {
            w.rig.model->setTab(c.tab);
            w.rig.model->setSettingsPath(c.path);
            w.settle();
            QWidget* control = c.find(w);
            QVERIFY2(control != nullptr && control->isVisible(), c.kind);
            w.view->tabs()->tabBar()->setFocus(Qt::MouseFocusReason);
            bringIntoView(control);
            w.settle();
            const QImage before = pictureOf(control);
            control->setFocus(Qt::ShortcutFocusReason); // as a key press gives it
            w.settle();
            QVERIFY2(control->hasFocus(), c.kind);
            QVERIFY2(pictureOf(control) != before, c.kind);
        }
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::KeyboardTest)
#include "keyboard_test.moc"
