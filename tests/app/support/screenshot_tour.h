#pragma once

#include "app/look/veltoria_stage.h"
#include "app/shell/content_view.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/screenshots.h"
#include "tests/app/support/settings_view_rig.h"
#include "tests/app/support/view_support.h"
#include "tests/support/temporary_folder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSize>
#include <QTest>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace veltoria::test {

/// The whole window over the fake instrument, brought to one state for a picture.
struct Tour {
    Tour() = default;
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;
    ~Tour() {
        window.reset();
        if (savedFont) {
            QApplication::setFont(*savedFont);
        }
    }

    FakeFileDialogs files;

    /// The desktop's text at `points` for this stop, as a user who set a larger font has it;
    /// only before `open`.
    Tour& bodyFont(double points) {
        if (!savedFont) {
            savedFont = QApplication::font();
        }
        QFont font = *savedFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        return *this;
    }

    /// The window at `size` for this stop rather than the default size; a width below the
    /// window's least stands for that least width. Only before `open`.
    Tour& windowSize(QSize wanted) {
        size = wanted;
        return *this;
    }

    /// Another instrument than the default one; only before `open`.
    Tour& instrument(FakeVeltoInstrument::Setup setup) {
        rig = std::make_unique<AppModelRig>(std::move(setup));
        return *this;
    }

    /// Keeps the model's files (the preset stores) in a folder of the tour's own; only before
    /// `open`, and after `instrument`.
    Tour& withOwnFolder() {
        folder = std::make_unique<TemporaryFolder>("veltoria-tour");
        rig->baseFolder = folder->path();
        return *this;
    }

    /// Brings the connection to `state`, then builds and shows the window as the application
    /// does (without the splash).
    void open(ConnectionCard::State state) {
        reach(*rig, state);
        window = std::make_unique<ContentView>(*rig->model, rig->scheduler, files,
                                               LaunchOptions::parse({"--skip-splash"}));
        window->resize(size.expandedTo(QSize(1, 1)));
        window->show();
    }

    /// Connects and waits for the instrument's first status, then opens the Settings tab on
    /// `path`.
    void settings(std::vector<SettingsPage> path) {
        open(ConnectionCard::State::connected);
        for (int i = 0; i < 90 && !rig->model->link().session().status(); ++i) {
            rig->step();
        }
        rig->model->setTab(AppTab::settings);
        rig->model->setSettingsPath(std::move(path));
    }

    std::optional<QFont> savedFont;
    /// The window's size asked for at this stop.
    QSize size = ContentView::defaultSize;
    std::unique_ptr<TemporaryFolder> folder;
    std::unique_ptr<AppModelRig> rig = std::make_unique<AppModelRig>();
    std::unique_ptr<ContentView> window;
    /// A dialog open over the window, drawn over its picture near the top, as the desktop
    /// shows a sheet; none when null.
    QPointer<QWidget> sheet;
    /// A popup window open over the window (a combo box's list), drawn over its picture where
    /// it stands on screen; none when null.
    QPointer<QWidget> popup;
};

/// How far from the screen's left edge a list opened on the tour stands, at least.
inline constexpr int listRoom = 16;

/// Gives `widget` the keyboard focus as a key press would, so that it shows its focus ring.
/// Waits until its window is active, since only an active window's widget has the focus.
inline void focusFromKeyboard(QWidget* widget) {
    QWidget* window = widget->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        return; // the picture then shows no ring, which the tour's viewer sees
    }
    // The window gives its first control (the tab bar) the focus as it opens; a key press
    // that lands there is a focus change of its own.
    widget->clearFocus();
    widget->setFocus(Qt::ShortcutFocusReason);
}

/// Opens `box`'s list as a click does and makes it the tour's popup. The test platform's
/// screen is narrower than the window: the window first moves left, so that the list opens
/// beside its box as on a screen wide enough, not pushed back onto the screen.
inline void openList(Tour& tour, QComboBox* box) {
    const QRect screen = box->screen()->geometry();
    if (box->mapToGlobal(QPoint(box->width(), 0)).x() > screen.right()) {
        const int left = box->mapToGlobal(QPoint(0, 0)).x() - screen.left();
        tour.window->move(tour.window->pos() - QPoint(left - listRoom, 0));
    }
    box->showPopup();
    tour.popup = box->view()->window();
}

/// The window's picture with the tour's popup and sheet, if any, drawn over it.
inline QPixmap picture(Tour& tour) {
    QPixmap picture = tour.window->grab();
    if (tour.popup) {
        QPainter painter(&picture);
        painter.drawPixmap(tour.window->mapFromGlobal(tour.popup->pos()), tour.popup->grab());
    }
    if (tour.sheet) {
        const QPixmap sheet = tour.sheet->grab();
        QPainter painter(&picture);
        const QSize window = picture.deviceIndependentSize().toSize();
        const QSize size = sheet.deviceIndependentSize().toSize();
        painter.fillRect(QRect(QPoint(0, 0), window), QColor(0, 0, 0, 110));
        painter.drawPixmap(QPoint((window.width() - size.width()) / 2, 40), sheet);
    }
    return picture;
}

/// One stop of a tour: the picture's name and how to get there from a fresh tour.
struct Stop {
    const char* name;
    void (*reach)(Tour&);
};

/// Renders every stop at the window's default size, or the size the stop chose as far as the
/// window allows it; with VELTORIA_SCREENSHOT_DIR naming a folder, saves one PNG each, named
/// after the stop's number and name, and with VELTORIA_SCREENSHOT_FONT_POINTS giving a size,
/// draws every stop at that desktop font size.
/// Reports through Qt Test: the calling test stops at the first failure.
inline void renderTour(std::span<const Stop> stops) {
    const Screenshots screenshots;
    QVERIFY(screenshots.prepare());
    // The program's palette, which its dialogs, lists and menus take from the application.
    useStagePalette();
    // The whole tour at another desktop font size, for a look at how the texts fit.
    if (const double points = qEnvironmentVariable("VELTORIA_SCREENSHOT_FONT_POINTS").toDouble();
        points > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    int number = 0;
    for (const Stop& stop : stops) {
        ++number;
        Tour tour;
        stop.reach(tour);
        // What the stop did may have changed the least width the window allows.
        tour.window->resize(tour.size.expandedTo(tour.window->minimumSize()));
        QVERIFY2(QTest::qWaitForWindowExposed(tour.window.get()), stop.name);
        // Pending layout and repaints; a layout that re-flows on its new width asks its parent
        // for another pass.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::processEvents();
        }
        for (QWidget* over : {tour.sheet.data(), tour.popup.data()}) {
            if (over != nullptr) {
                QVERIFY2(QTest::qWaitForWindowExposed(over), stop.name);
                QCoreApplication::processEvents();
            }
        }

        const QPixmap shot = picture(tour);
        QVERIFY2(!shot.isNull(), stop.name);
        QCOMPARE(shot.deviceIndependentSize().toSize(),
                 tour.size.expandedTo(tour.window->minimumSize()));
        if (screenshots.wanted()) {
            const QString file = screenshots.path(number, stop.name);
            QVERIFY2(shot.save(file), qPrintable(file));
        }
    }
}

} // namespace veltoria::test
