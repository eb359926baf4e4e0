#include "app/shell/content_view.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/screenshots.h"
#include "tests/app/support/settings_view_rig.h"
#include "tests/app/support/view_support.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTest>

#include <memory>
#include <vector>

namespace veltoria {

using State = ConnectionCard::State;

namespace {

/// The whole window over the fake instrument, brought to one state for a picture.
struct Tour {
    test::FakeFileDialogs files;

    /// Another instrument than the default one; only before `open`.
    Tour& instrument(test::FakeVeltoInstrument::Setup setup) {
        rig = std::make_unique<test::AppModelRig>(std::move(setup));
        return *this;
    }

    /// Brings the connection to `state`, then builds and shows the window as the application
    /// does (without the splash).
    void open(State state) {
        test::reach(*rig, state);
        window = std::make_unique<ContentView>(*rig->model, rig->scheduler, files,
                                               LaunchOptions::parse({"--skip-splash"}));
        window->resize(ContentView::defaultSize);
        window->show();
    }

    /// Connects and waits for the instrument's first status, then opens the Settings tab on
    /// `path`.
    void settings(std::vector<SettingsPage> path) {
        open(State::connected);
        for (int i = 0; i < 90 && !rig->model->session().status(); ++i) {
            rig->step();
        }
        rig->model->setTab(AppTab::settings);
        rig->model->setSettingsPath(std::move(path));
    }

    std::unique_ptr<test::AppModelRig> rig = std::make_unique<test::AppModelRig>();
    std::unique_ptr<ContentView> window;
};

/// One stop of the tour: the picture's name and how to get there from a fresh tour.
struct Stop {
    const char* name;
    void (*reach)(Tour&);
};

// Each new screen of the application adds its stop here.
const Stop stops[] = {
    {"home-plug-in", [](Tour& t) { t.open(State::plugIn); }},
    {"home-found", [](Tour& t) { t.open(State::found); }},
    {"home-connecting", [](Tour& t) { t.open(State::connecting); }},
    {"home-connected", [](Tour& t) { t.open(State::connected); }},
    {"home-failed", [](Tour& t) { t.open(State::failed); }},
    {"home-midi-unavailable", [](Tour& t) { t.open(State::midiFailure); }},
    {"settings", [](Tour& t) { t.settings({}); }},
    {"settings-bluetooth",
     [](Tour& t) { t.instrument(test::bluetoothSetup(test::batteryStatus(12))).settings({}); }},
    {"settings-connection", [](Tour& t) { t.settings({SettingsPage::connection}); }},
    {"settings-connection-bluetooth",
     [](Tour& t) {
         t.instrument(test::bluetoothSetup(test::batteryStatus()))
             .settings({SettingsPage::connection});
     }},
    {"settings-device", [](Tour& t) { t.settings({SettingsPage::device}); }},
    {"settings-about", [](Tour& t) { t.settings({SettingsPage::about}); }},
};

} // namespace

class ScreenshotTourTest : public QObject {
    Q_OBJECT

private slots:
    /// Renders every stop; with VELTORIA_SCREENSHOT_DIR naming a folder, saves one PNG each.
    void everyStateRenders() {
        const test::Screenshots screenshots;
        QVERIFY(screenshots.prepare());
        int number = 0;
        for (const Stop& stop : stops) {
            ++number;
            Tour tour;
            stop.reach(tour);
            QVERIFY2(QTest::qWaitForWindowExposed(tour.window.get()), stop.name);
            QCoreApplication::processEvents(); // pending layout and repaints

            const QPixmap picture = tour.window->grab();
            QVERIFY2(!picture.isNull(), stop.name);
            QCOMPARE(picture.deviceIndependentSize().toSize(), ContentView::defaultSize);
            if (screenshots.wanted()) {
                const QString file = screenshots.path(number, stop.name);
                QVERIFY2(picture.save(file), qPrintable(file));
            }
        }
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::ScreenshotTourTest)
#include "screenshot_tour_test.moc"
