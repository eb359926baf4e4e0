#include "app/device/connection_view.h"
#include "app/device/endpoint_picker.h"
#include "app/instrument/instrument_controls.h"
#include "app/instrument/instrument_view.h"
#include "app/instrument/pref_slider.h"
#include "app/live/monitor_view.h"
#include "app/live/sensors_view.h"
#include "app/look/card_grid.h"
#include "app/look/column_page.h"
#include "app/look/focus_ring.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/platform/file_dialogs.h"
#include "app/shell/content_view.h"
#include "app/shell/settings_view.h"
#include "app/sound/mapping_view.h"
#include "app/sound/preset_card.h"
#include "app/sound/presets_view.h"
#include "tests/app/support/narrow_window.h"
#include "tests/app/support/shown_window.h"
#include "tests/support/widget_pixels.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QMessageBox>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QSlider>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(veltoria::AppTab)
Q_DECLARE_METATYPE(std::vector<veltoria::SettingsPage>)

namespace veltoria {

using test::cutOff;
using test::DesktopFont;
using test::narrowingWidths;
using test::narrowTo;

namespace {

/// The whole window, with what these tests add to it.
struct Window : test::ShownWindow {
    /// Gives `control` the focus from the keyboard, as the user does: Tab away from it and
    /// Shift+Tab back.
    void tabOnto(QWidget* control) {
        control->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Tab);
        press(Qt::Key_Backtab);
    }

    /// The window as it shows now.
    QImage picture() {
        settle();
        return view->grab().toImage();
    }
};

// Scrolls the page holding `widget` so that it and the room round it are in view.
void bringIntoView(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(widget, 8, 40);
        }
    }
}

// The visible combo box of `page` that reads as `name`.
QComboBox* namedBox(QWidget* page, const QString& name) {
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        if (box->accessibleName() == name && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

using FindBox = QComboBox* (*)(Window&);

// Opens a window of its own over the window and returns it.
using OpenWindow = QWidget* (*)(Window&);

// Names the slider's own style option for the tests, which may not call it directly.
struct SliderPeek : QSlider {
    static constexpr auto option = &SliderPeek::initStyleOption;
};

// The rectangle of `slider`'s handle as its style places it, in the slider's coordinates.
QRect handleOf(const QSlider* slider) {
    QStyleOptionSlider option;
    (slider->*SliderPeek::option)(&option);
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           slider);
}

// The window's pixel `offset` above the middle of `rect`'s top edge, `rect` in `widget`'s
// coordinates.
QColor aboveTop(Window& w, const QWidget* widget, const QRect& rect, int offset) {
    const QPoint top = widget->mapTo(w.view.get(), QPoint(rect.center().x(), rect.top()));
    return w.picture().pixelColor(top.x(), top.y() - offset);
}

// The window's pixel `offset` left of the middle of `rect`'s left edge.
QColor leftOf(Window& w, const QWidget* widget, const QRect& rect, int offset) {
    const QPoint left = widget->mapTo(w.view.get(), QPoint(rect.left(), rect.center().y()));
    return w.picture().pixelColor(left.x() - offset, left.y());
}

// Whether the ring's two lines lie round `rect`: the dark one against it, the light one
// outside, above it and left of it.
bool ringRound(Window& w, const QWidget* widget, const QRect& rect) {
    return test::colorNear(aboveTop(w, widget, rect, 1), FocusRing::innerColor(), 16) &&
           test::colorNear(aboveTop(w, widget, rect, 3), FocusRing::outerColor(), 16) &&
           test::colorNear(leftOf(w, widget, rect, 1), FocusRing::innerColor(), 16) &&
           test::colorNear(leftOf(w, widget, rect, 3), FocusRing::outerColor(), 16);
}

// Whatever else opens on the page after the tab and the Settings path.
using Then = void (*)(Window&);

} // namespace

class WindowLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The application's style, whose lists open as menus do, and its palette, both as the
        // program sets them at start.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        useStagePalette();
    }

    // Every list opened as a white panel with black text and a blue selection in the dark
    // window: a list is a window of its own and took none of the window's colours.
    void everyListOpensInTheWindowsColours_data() {
        QTest::addColumn<AppTab>("tab");
        QTest::addColumn<std::vector<SettingsPage>>("path");
        QTest::addColumn<bool>("instrument");
        QTest::addColumn<FindBox>("find");
        QTest::newRow("Connection, Replies from")
            << AppTab::settings << std::vector{SettingsPage::connection} << false
            << FindBox([](Window& w) {
                   auto* page = qobject_cast<ConnectionView*>(w.view->settings()->page(0));
                   return page->sourcePicker()->comboBox();
               });
        QTest::newRow("Sound & mapping, MIDI channel")
            << AppTab::settings << std::vector{SettingsPage::mapping} << false
            << FindBox([](Window& w) {
                   return namedBox(w.view->settings()->page(0), QStringLiteral("MIDI channel"));
               });
        QTest::newRow("instrument, Scale")
            << AppTab::presets << std::vector<SettingsPage>{} << true << FindBox([](Window& w) {
                   auto* screen =
                       qobject_cast<InstrumentView*>(w.view->presets()->instrumentScreen());
                   return screen->controls()->scalePicker();
               });
        QTest::newRow("MIDI monitor, channel")
            << AppTab::settings << std::vector{SettingsPage::monitor} << false
            << FindBox([](Window& w) {
                   return qobject_cast<MonitorView*>(w.view->settings()->page(0))->channelPicker();
               });
        QTest::newRow("Sensors, Rate")
            << AppTab::sensors << std::vector<SettingsPage>{} << false << FindBox([](Window& w) {
                   w.view->sensors()->setPage(SensorsPage::charts);
                   w.settle();
                   return namedBox(w.view->sensors(), QStringLiteral("Rate"));
               });
    }
    void everyListOpensInTheWindowsColours() {
        QFETCH(AppTab, tab);
        QFETCH(std::vector<SettingsPage>, path);
        QFETCH(bool, instrument);
        QFETCH(FindBox, find);
        Window w;
        QVERIFY(w.active());
        w.open(tab, path, instrument);
        QComboBox* box = find(w);
        QVERIFY(box != nullptr && box->isVisible() && box->count() > 1);
        bringIntoView(box);
        box->showPopup();
        QWidget* list = box->view()->window();
        QVERIFY(list != w.view.get());
        QVERIFY(QTest::qWaitForWindowExposed(list));

        // The list and its frame draw with the list's colours, its rows with those over the
        // application's colours for menus: all the window's, for rows enabled or not.
        const QPalette stage = stagePalette();
        for (const QPalette& drawn : {list->palette(), QApplication::palette("QMenu")}) {
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                for (auto role :
                     {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                      QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText}) {
                    QCOMPARE(drawn.color(group, role), stage.color(group, role));
                }
            }
        }

        // As drawn: the chosen row in the window's highlight, the others on a ground its text
        // stands out from; the row under the pointer is highlighted in its turn.
        const QPalette& colours = list->palette();
        QWidget* rows = box->view()->viewport();
        const auto rowPixel = [&](int row) {
            // Near the row's end, clear of its text.
            const QRect rect = box->view()->visualRect(box->model()->index(row, 0));
            const QPoint end = rows->mapTo(list, QPoint(rows->width() - 3, rect.center().y()));
            return list->grab().toImage().pixelColor(end);
        };
        const int chosen = box->currentIndex();
        const int other = chosen == 0 ? 1 : 0;
        QVERIFY(test::colorNear(rowPixel(chosen), colours.color(QPalette::Highlight), 8));
        QVERIFY(test::contrast(colours.color(QPalette::HighlightedText), rowPixel(chosen)) >= 4.5);
        QVERIFY(test::contrast(colours.color(QPalette::Text), rowPixel(other)) >= 4.5);
        const QRect frame = list->rect();
        const QColor edge = list->grab().toImage().pixelColor(frame.left(), frame.center().y());
        QVERIFY(test::contrast(colours.color(QPalette::Text), edge) >= 4.5);

        const QRect hovered = box->view()->visualRect(box->model()->index(other, 0));
        QTest::mouseMove(rows, QPoint(rows->width() / 2, hovered.center().y()));
        QTRY_VERIFY(test::colorNear(rowPixel(other), colours.color(QPalette::Highlight), 8));
        box->hidePopup();
    }

    // A window of its own inherits no palette from the window; these set the window's palette
    // themselves, which the application's palette now gives them all.
    void everyWindowOfItsOwnOpensInTheWindowsColours_data() {
        QTest::addColumn<OpenWindow>("open");
        QTest::newRow("a preset card's menu") << OpenWindow([](Window& w) -> QWidget* {
            w.open(AppTab::presets, {});
            PresetCard* card = w.view->presets()->builtInCard("theremin");
            emit card->customContextMenuRequested(card->rect().center());
            return QApplication::activePopupWidget();
        });
        QTest::newRow("the preset alert") << OpenWindow([](Window& w) -> QWidget* {
            w.open(AppTab::presets, {});
            w.rig.model->sound().setPresetError(std::string("The file could not be read."));
            w.settle();
            return w.view->presets()->findChild<QMessageBox*>();
        });
        QTest::newRow("the name of a new preset") << OpenWindow([](Window& w) -> QWidget* {
            MappingView* editor = w.editBuiltIn();
            editor->saveAsButton()->click();
            return editor->saveAsDialog();
        });
        QTest::newRow("the configuration text") << OpenWindow([](Window& w) -> QWidget* {
            MappingView* editor = w.editBuiltIn();
            editor->jsonButton()->click();
            return editor->jsonEditor();
        });
        QTest::newRow("a file dialog") << OpenWindow([](Window& w) -> QWidget* {
            static QtFileDialogs files;
            FileDialogs::Request request;
            request.title = QStringLiteral("Import a preset");
            files.openFile(w.view.get(), request, [](auto) {});
            return w.view->findChild<QFileDialog*>();
        });
    }
    void everyWindowOfItsOwnOpensInTheWindowsColours() {
        QFETCH(OpenWindow, open);
        Window w;
        QVERIFY(w.active());
        QWidget* opened = open(w);
        QVERIFY(opened != nullptr && opened->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        const QPalette stage = stagePalette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base,
                              QPalette::Text, QPalette::Button, QPalette::ButtonText,
                              QPalette::Highlight, QPalette::HighlightedText}) {
                QCOMPARE(opened->palette().color(group, role), stage.color(group, role));
            }
        }
        opened->close();
    }

    // Narrowed from its default width, the Presets tab kept three columns of cards at 640 and
    // two at 500: the grid's least width was that of the columns it had, so the page never
    // gave it the narrower width that drops one, and cards ran under the scroll bar.
    void thePresetColumnsFollowTheWindowsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("points"); // the desktop's font size; 0 for the default
        for (const int width : narrowingWidths) {
            const QByteArray name = width > 0 ? QByteArray::number(width) : "the least width";
            QTest::newRow(name.constData()) << width << 0.0;
            QTest::newRow((name + " at 14 pt").constData()) << width << 14.0;
        }
    }
    void thePresetColumnsFollowTheWindowsWidth() {
        QFETCH(int, width);
        QFETCH(double, points);
        const DesktopFont font(points);
        Window w;
        w.open(AppTab::presets, {});
        QVERIFY(QTest::qWaitForWindowExposed(w.view.get()));
        CardGrid* grid = w.view->presets()->findChild<CardGrid*>();
        QVERIFY(grid != nullptr && grid->isVisible());
        narrowTo(w, width);
        QCOMPARE(w.view->width(), std::max(width, w.view->minimumWidth()));

        // As many columns as the page's column holds, each at least a card's least width.
        auto* page = qobject_cast<ColumnPage*>(w.view->presets()->findChild<QScrollArea*>());
        QVERIFY(page != nullptr);
        const QMargins margins = page->column()->contentsMargins();
        const int room = page->viewport()->width() - margins.left() - margins.right();
        const int cell = PresetCard::minimumWidthFor(Typography::font(TextStyle::body));
        const int spacing = CardGrid::defaultSpacing;
        QVERIFY(room >= cell);
        QCOMPARE(grid->columns(), std::max(1, (room + spacing) / (cell + spacing)));
        QCOMPARE(grid->width(), room);
        const QStringList cut = cutOff(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // A narrow window cut off what did not fit: the window's least width came from its bars and
    // tabs alone, below the width a page's content needs, and it moved with the width the
    // window had, so a window manager stopped a drag at one least width and then allowed less.
    void noPageIsCutOffInANarrowWindow_data() {
        QTest::addColumn<AppTab>("tab");
        QTest::addColumn<std::vector<SettingsPage>>("path");
        QTest::addColumn<Then>("then");
        QTest::addColumn<double>("points");
        const Then nothing = [](Window&) {};
        struct Page {
            const char* name;
            AppTab tab;
            std::vector<SettingsPage> path;
            Then then;
        };
        const Page pages[] = {
            {"Home", AppTab::home, {}, nothing},
            {"Presets", AppTab::presets, {}, nothing},
            {"Presets, sound editor",
             AppTab::presets,
             {},
             [](Window& w) { w.view->presets()->showEditor(); }},
            {"Presets, instrument",
             AppTab::presets,
             {},
             [](Window& w) { w.rig.model->appInstrument().setShowInstrument(true); }},
            {"Sensors, overview", AppTab::sensors, {}, nothing},
            {"Sensors, charts",
             AppTab::sensors,
             {},
             [](Window& w) { w.view->sensors()->setPage(SensorsPage::charts); }},
            {"Settings", AppTab::settings, {}, nothing},
            {"Settings, sound", AppTab::settings, {SettingsPage::mapping}, nothing},
            {"Settings, connection", AppTab::settings, {SettingsPage::connection}, nothing},
            {"Settings, MIDI monitor", AppTab::settings, {SettingsPage::monitor}, nothing},
            {"Settings, device", AppTab::settings, {SettingsPage::device}, nothing},
            {"Settings, firmware", AppTab::settings, {SettingsPage::firmware}, nothing},
            {"Settings, firmware by hand",
             AppTab::settings,
             {SettingsPage::firmware, SettingsPage::firmwareAssistant},
             nothing},
            {"Settings, about", AppTab::settings, {SettingsPage::about}, nothing},
        };
        for (const Page& page : pages) {
            for (const double points : {0.0, 14.0}) {
                const QByteArray name =
                    points > 0 ? QByteArray(page.name) + " at 14 pt" : QByteArray(page.name);
                QTest::newRow(name.constData()) << page.tab << page.path << page.then << points;
            }
        }
    }
    void noPageIsCutOffInANarrowWindow() {
        QFETCH(AppTab, tab);
        QFETCH(std::vector<SettingsPage>, path);
        QFETCH(Then, then);
        QFETCH(double, points);
        const DesktopFont font(points);
        Window w;
        w.open(tab, path);
        then(w);
        w.settle();
        QVERIFY(QTest::qWaitForWindowExposed(w.view.get()));
        for (const int width : narrowingWidths) {
            narrowTo(w, width);
            const QStringList cut = cutOff(w);
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("at %1: %2")
                                                   .arg(w.view->width())
                                                   .arg(cut.join(QStringLiteral("; ")))));
        }
        // Straight from the default width to the least, as a window manager bounds a drag by
        // the least width the window gave when it began.
        const int least = w.view->width();
        narrowTo(w, ContentView::defaultSize.width());
        narrowTo(w, 0);
        QCOMPARE(w.view->width(), least);
    }

    // A slider that Tab reached showed no more than the style's faint outline of its groove.
    void theSliderRingGoesRoundTheHandleAndFollowsIt() {
        Window w;
        QVERIFY(w.active());
        w.open(AppTab::presets, {}, true);
        auto* screen = qobject_cast<InstrumentView*>(w.view->presets()->instrumentScreen());
        QSlider* slider = screen->controls()->slider(QStringLiteral("Threshold"))->slider();
        bringIntoView(slider);
        w.tabOnto(slider);
        QCOMPARE(QApplication::focusWidget(), slider);
        QVERIFY(FocusRing::frameOf(slider) != nullptr);
        const QRect before = handleOf(slider);
        QVERIFY(ringRound(w, slider, before));

        // The arrow keys move the handle, and the ring goes with it.
        w.press(Qt::Key_End);
        const QRect after = handleOf(slider);
        QVERIFY(after.left() > before.right() + 2 * FocusRing::reach);
        QVERIFY(ringRound(w, slider, after));
        QVERIFY(!test::colorNear(leftOf(w, slider, before, 3), FocusRing::outerColor(), 16));

        // So does a value the slider is given from the preferences.
        w.rig.model->appInstrument().modifyInstrumentPrefs(
            [](InstrumentPrefs& prefs) { prefs.settings.accelThreshold = 0.2; });
        w.settle();
        QCOMPARE(slider->value(), 0);
        QVERIFY(ringRound(w, slider, handleOf(slider)));
    }

    // The tab bar that Tab reached showed no more than a faint tint of its current tab.
    void theTabBarRingGoesRoundTheCurrentTabAndFollowsIt() {
        Window w;
        QVERIFY(w.active());
        w.open(AppTab::home, {});
        QTabBar* bar = w.view->tabs()->tabBar();
        w.tabOnto(bar);
        QCOMPARE(QApplication::focusWidget(), bar);
        QVERIFY(FocusRing::frameOf(bar) != nullptr);
        // The ring lies inside the tab, whose top is the window's edge.
        const auto ringInside = [&](int index) {
            const QRect tab = bar->tabRect(index);
            const int in = static_cast<int>(FocusRing::reach);
            return ringRound(w, bar, tab.adjusted(in, in, -in, -in));
        };
        QVERIFY(ringInside(bar->currentIndex()));

        // The arrow keys move to the next tab, and the ring goes with it.
        const int home = bar->currentIndex();
        w.press(Qt::Key_Right);
        QCOMPARE(w.rig.model->tab(), AppTab::presets);
        QVERIFY(bar->hasFocus());
        QVERIFY(ringInside(bar->currentIndex()));
        QVERIFY(!ringInside(home));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::WindowLookTest)
#include "window_look_test.moc"
