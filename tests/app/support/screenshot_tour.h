#pragma once

#include "app/shell/content_view.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/screenshots.h"
#include "tests/app/support/settings_view_rig.h"
#include "tests/app/support/view_support.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTest>

#include <memory>
#include <span>
#include <vector>

namespace veltoria::test {

/// The whole window over the fake instrument, brought to one state for a picture.
struct Tour {
    FakeFileDialogs files;

    /// Another instrument than the default one; only before `open`.
    Tour& instrument(FakeVeltoInstrument::Setup setup) {
        rig = std::make_unique<AppModelRig>(std::move(setup));
        return *this;
    }

    /// Brings the connection to `state`, then builds and shows the window as the application
    /// does (without the splash).
    void open(ConnectionCard::State state) {
        reach(*rig, state);
        window = std::make_unique<ContentView>(*rig->model, rig->scheduler, files,
                                               LaunchOptions::parse({"--skip-splash"}));
        window->resize(ContentView::defaultSize);
        window->show();
    }

    /// Connects and waits for the instrument's first status, then opens the Settings tab on
    /// `path`.
    void settings(std::vector<SettingsPage> path) {
        open(ConnectionCard::State::connected);
        for (int i = 0; i < 90 && !rig->model->session().status(); ++i) {
            rig->step();
        }
        rig->model->setTab(AppTab::settings);
        rig->model->setSettingsPath(std::move(path));
    }

    std::unique_ptr<AppModelRig> rig = std::make_unique<AppModelRig>();
    std::unique_ptr<ContentView> window;
};

/// One stop of a tour: the picture's name and how to get there from a fresh tour.
struct Stop {
    const char* name;
    void (*reach)(Tour&);
};

/// Renders every stop at the window's default size; with VELTORIA_SCREENSHOT_DIR naming a
/// folder, saves one PNG each, named after the stop's number and name. Reports through Qt Test:
/// the calling test stops at the first failure.
inline void renderTour(std::span<const Stop> stops) {
    const Screenshots screenshots;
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

} // namespace veltoria::test
