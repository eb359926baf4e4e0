/*
 * Lists the screens the screenshot tour renders as a table of named stops, each a function that
 * brings a Tour into one application state, and a single test slot hands the whole table to
 * test::renderTour. Most stops use the Tour's helpers to open the window at a connection state or
 * a Settings path. Others drive the rig's model directly, click controls, give one widget keyboard
 * focus, or set t.sheet to a dialog standing over the window. A page inside Settings is built only
 * after a rig step, so stops that reach into a page step first.
 */
#include "app/device/connection_card.h"
#include "app/device/connection_view.h"
#include "app/device/device_tools_view.h"
#include "app/device/endpoint_picker.h"
#include "app/look/error_alert.h"
#include "app/look/toggle_switch.h"
#include "app/shell/home_view.h"
#include "app/shell/settings_list.h"
#include "app/shell/settings_view.h"
#include "app/shell/splash_view.h"
#include "tests/app/support/screenshot_tour.h"

#include <QAbstractAnimation>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace veltoria {

using State = ConnectionCard::State;
using test::Stop;
using test::Tour;

namespace {

// Each new screen of the application adds its stop here.
const Stop stops[] = {
    {"splash",
     [](Tour& t) {
         // The rig reaches plugIn before the window exists, so the splash is built over a model
         // already in that state.
         test::reach(*t.rig, State::plugIn);
         // Builds the window itself instead of going through t.open, and passes LaunchOptions()
         // without --skip-splash so the splash is what shows.
         t.window = std::make_unique<ContentView>(*t.rig->model, t.rig->scheduler, t.files,
                                                  LaunchOptions());
         t.window->resize(ContentView::defaultSize);
         t.window->show();
         // The splash as it stands once drawn, before it fades (its wait runs in virtual time).
         for (auto* animation : t.window->splash()->findChildren<QAbstractAnimation*>()) {
             // Setting each animation's current time to its total duration finishes it at once
             // instead of waiting for it to run.
             animation->setCurrentTime(animation->totalDuration());
         }
     }},
    {"home-plug-in", [](Tour& t) { t.open(State::plugIn); }},
    {"home-found", [](Tour& t) { t.open(State::found); }},
    {"home-connecting", [](Tour& t) { t.open(State::connecting); }},
    {"home-connected", [](Tour& t) { t.open(State::connected); }},
    {"home-failed", [](Tour& t) { t.open(State::failed); }},
    {"home-midi-unavailable", [](Tour& t) { t.open(State::midiFailure); }},
    {"settings", [](Tour& t) { t.settings({}); }},
    {"settings-no-instrument",
     [](Tour& t) {
         t.open(State::plugIn);
         // Opened at plugIn and switched to Settings through the model, so the Settings root shows
         // with no instrument found.
         t.rig->model->setTab(AppTab::settings);
     }},
    {"settings-connection-no-instrument",
     [](Tour& t) {
         t.open(State::plugIn);
         t.rig->model->setTab(AppTab::settings);
         // The path is set after the tab, which opens the Connection page inside the Settings tab.
         t.rig->model->setSettingsPath({SettingsPage::connection});
     }},
    {"settings-connection-no-midi",
     [](Tour& t) {
         // The same Connection page, but with MIDI failing instead of no instrument being found.
         t.open(State::midiFailure);
         t.rig->model->setTab(AppTab::settings);
         t.rig->model->setSettingsPath({SettingsPage::connection});
     }},
    {"settings-bluetooth",
     [](Tour& t) { t.instrument(test::bluetoothSetup(test::batteryStatus(12))).settings({}); }},
    {"settings-connection", [](Tour& t) { t.settings({SettingsPage::connection}); }},
    {"settings-connection-bluetooth",
     [](Tour& t) {
         // The Bluetooth setup is applied first and the Connection page opened on it;
         // batteryStatus takes no argument here, unlike the 12 given two stops above.
         t.instrument(test::bluetoothSetup(test::batteryStatus()))
             .settings({SettingsPage::connection});
     }},
    {"settings-device", [](Tour& t) { t.settings({SettingsPage::device}); }},
    {"settings-not-saved",
     [](Tour& t) {
         // The failure text is placed on the rig's settings before anything is written, so the
         // next save reports it.
         t.rig->settings.writeFailure =
             "Your settings could not be saved to \"/home/user/.config/Velto/Veltoria.conf\": it "
             "or its folder cannot be written. Changes made now last only until Veltoria quits.";
         t.open(State::connected);
         // Turning auto-connect off changes a stored setting and so triggers a save, which fails
         // with the text above.
         t.rig->model->setAutoConnect(false);
         test::settle();
         // The alert the window raised is handed to the tour as its sheet.
         t.sheet = t.window->settingsAlert()->alert();
     }},
    {"settings-about", [](Tour& t) { t.settings({SettingsPage::about}); }},
    // Keyboard focus, as Tab shows it on each kind of control.
    {"settings-focus-row",
     [](Tour& t) {
         t.settings({});
         // Focus goes to the Device row of the root list, marked as if it had come from the
         // keyboard.
         test::focusFromKeyboard(t.window->settings()->rootList()->rowOf(SettingsPage::device));
     }},
    {"settings-focus-row-after-back",
     [](Tour& t) {
         t.settings({});
         SettingsRow* row = t.window->settings()->rootList()->rowOf(SettingsPage::device);
         test::focusFromKeyboard(row);
         // Return opens the Device page and Escape later goes back, each followed by a rig step,
         // so the shot shows where focus lands on the root list after returning.
         QTest::keyClick(row, Qt::Key_Return);
         t.rig->step();
         QWidget* focus = QApplication::focusWidget();
         // Escape is sent to the focused widget, or to the window when nothing holds focus.
         QTest::keyClick(focus != nullptr ? focus : t.window.get(), Qt::Key_Escape);
         t.rig->step();
     }},
    {"settings-connection-focus-picker",
     [](Tour& t) {
         t.settings({SettingsPage::connection});
         t.rig->step(); // builds the page
         // findChild takes the first combo box it finds on the Connection page.
         test::focusFromKeyboard(t.window->settings()->page(0)->findChild<QComboBox*>());
     }},
    {"settings-page-focus-back",
     [](Tour& t) {
         t.settings({SettingsPage::connection});
         test::focusFromKeyboard(t.window->settings()->backButton());
     }},
    {"settings-connection-focus-switch",
     [](Tour& t) {
         t.settings({SettingsPage::connection});
         t.rig->step(); // builds the page
         test::focusFromKeyboard(t.window->settings()->page(0)->findChild<ToggleSwitch*>());
     }},
    {"settings-connection-list-open",
     [](Tour& t) {
         t.settings({SettingsPage::connection});
         t.rig->step(); // builds the page
         // page(0) is the first page on the path, here Connection, so the cast finds a
         // ConnectionView.
         auto* page = qobject_cast<ConnectionView*>(t.window->settings()->page(0));
         // Opens the source picker's drop-down so the shot shows its list unfolded.
         test::openList(t, page->sourcePicker()->comboBox());
     }},
    {"home-focus-tab-bar",
     [](Tour& t) {
         t.open(State::connected);
         test::focusFromKeyboard(t.window->tabs()->tabBar());
     }},
    {"settings-focus-tab-bar",
     [](Tour& t) {
         t.settings({});
         test::focusFromKeyboard(t.window->tabs()->tabBar());
     }},
    {"home-found-focus-button",
     [](Tour& t) {
         t.open(State::found);
         test::focusFromKeyboard(t.window->home()->connectionCard()->connectButton());
     }},
    {"settings-device-restore-question",
     [](Tour& t) {
         t.settings({SettingsPage::device});
         t.rig->step(); // builds the page
         auto* page = qobject_cast<DeviceToolsView*>(t.window->settings()->page(0));
         // Clicking Restore defaults asks for confirmation; the following step lets that question
         // appear before it is taken as the sheet.
         page->actionButton(VeltoAction::restoreDefaults)->click();
         t.rig->step();
         t.sheet = page->restoreConfirmation();
     }},
    // A larger desktop font.
    {"home-midi-unavailable-14pt", [](Tour& t) { t.bodyFont(14).open(State::midiFailure); }},
    {"settings-14pt",
     [](Tour& t) {
         // The larger font is set before Settings opens, so the page is laid out at 14 pt from the
         // start.
         t.bodyFont(14);
         t.settings({});
     }},
};

} // namespace

class ScreenshotTourTest : public QObject {
    Q_OBJECT

private slots:
    /// Renders every stop; with VELTORIA_SCREENSHOT_DIR naming a folder, saves one PNG each.
    void everyStateRenders() { test::renderTour(stops); }
};

} // namespace veltoria

QTEST_MAIN(veltoria::ScreenshotTourTest)
#include "screenshot_tour_test.moc"
