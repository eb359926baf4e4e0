#include "app/live/event_list.h"
#include "app/live/monitor_view.h"
#include "app/look/veltoria_stage.h"
#include "app/shell/content_view.h"
#include "app/shell/settings_view.h"
#include "tests/app/support/desktop_font.h"
#include "tests/app/support/shown_window.h"

#include <QApplication>
#include <QByteArray>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <vector>

namespace veltoria {

namespace {

using test::DesktopFont;
using test::ShownWindow;

// Brings the window to `width` by `height`, 0 standing for the least the window allows, and lets
// every layout settle: a text that wraps anew on its new width asks its page for another pass.
void sizeTo(ShownWindow& w, int width, int height) {
    w.view->resize(std::max(width, 1), std::max(height, 1));
    for (int pass = 0; pass < 3; ++pass) {
        w.settle();
    }
}

// The visible widgets of `page` that are given less height than their width needs, named for
// the failure message.
QStringList squeezed(const QWidget* page) {
    QStringList shortOnes;
    for (const QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->hasHeightForWidth()) {
            continue;
        }
        const int needs = widget->heightForWidth(widget->width());
        if (widget->height() < needs) {
            shortOnes << QStringLiteral("%1 \"%2\" %3 high of %4")
                             .arg(QLatin1String(widget->metaObject()->className()),
                                  widget->objectName())
                             .arg(widget->height())
                             .arg(needs);
        }
    }
    return shortOnes;
}

// Whether each line of `widget` can be brought into view: it lies inside the widgets it stands
// in up to the window, and where one of them is a scroll area's content, scrolling brings its
// top and its bottom line into the viewport.
bool reachable(QWidget* widget) {
    for (QWidget* inner = widget; inner != widget->window(); inner = inner->parentWidget()) {
        QWidget* up = inner->parentWidget();
        auto* area = qobject_cast<QScrollArea*>(up->parentWidget());
        const QRect rect(widget->mapTo(inner, QPoint()), widget->size());
        if (!inner->rect().contains(rect)) {
            return false;
        }
        if (area != nullptr && area->viewport() == up) {
            for (const int y : {rect.top(), rect.bottom()}) {
                // A margin of one pixel: with none, a line brought to the bottom edge lies just
                // below the viewport.
                area->ensureVisible(rect.center().x(), y, 0, 1);
                if (!up->rect().contains(inner->mapTo(up, QPoint(rect.center().x(), y)))) {
                    return false;
                }
            }
            widget = up; // beyond the viewport, only whether the viewport itself is seen
        }
    }
    return widget->window()->rect().contains(
        QRect(widget->mapTo(widget->window(), QPoint()), widget->size()));
}

// The least height the other Settings pages give the window at `width`, the tallest of them.
int othersLeastHeight(ShownWindow& w, int width) {
    const std::vector<SettingsPage> paths[] = {{},
                                               {SettingsPage::mapping},
                                               {SettingsPage::connection},
                                               {SettingsPage::device},
                                               {SettingsPage::firmware},
                                               {SettingsPage::about}};
    int least = 0;
    for (const std::vector<SettingsPage>& path : paths) {
        w.open(AppTab::settings, path);
        sizeTo(w, width, 0);
        least = std::max(least, w.view->minimumHeight());
    }
    return least;
}

} // namespace

class PageHeightTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The application's style and palette, as the program sets them at start.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        useStagePalette();
    }

    // At a large font, in a window narrowed or brought to its least height, the monitor's
    // explanation was cut off at the top and the bottom: the page could not scroll, so its
    // layout squeezed every wrapped text below the height its width needs, and the page held
    // the window at the height of its whole column, far above the other Settings pages.
    void theMonitorShowsItsWrappedTextsWholeAtEveryWindowSize_data() {
        QTest::addColumn<double>("points"); // the desktop's font size; 0 for the default
        QTest::addColumn<int>("width");     // 0 for the least width the window allows
        for (const double points : {0.0, 14.0}) {
            for (const int width : {640, 500, 0}) {
                const QByteArray name = (width > 0 ? QByteArray::number(width) : "least width") +
                                        (points > 0 ? " at 14 pt" : "");
                QTest::newRow(name.constData()) << points << width;
            }
        }
    }
    void theMonitorShowsItsWrappedTextsWholeAtEveryWindowSize() {
        QFETCH(double, points);
        QFETCH(int, width);
        const DesktopFont font(points);
        ShownWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(w.view.get()));

        const int others = othersLeastHeight(w, width);
        w.open(AppTab::settings, {SettingsPage::monitor});
        auto* page = qobject_cast<MonitorView*>(w.view->settings()->page(0));
        QVERIFY(page != nullptr);
        auto* explanation = page->findChild<QLabel*>(QStringLiteral("explanation"));
        QVERIFY(explanation != nullptr);
        for (const int height : {ContentView::defaultSize.height(), 0}) {
            sizeTo(w, width, height);
            const QString at =
                QStringLiteral("at %1 x %2: ").arg(w.view->width()).arg(w.view->height());
            const QStringList cut = squeezed(page);
            QVERIFY2(cut.isEmpty(), qPrintable(at + cut.join(QStringLiteral("; "))));
            QVERIFY2(reachable(explanation), qPrintable(at + QStringLiteral("out of reach")));
            // It scrolls only once the log is down to its least height.
            const auto* area = qobject_cast<const QScrollArea*>(page);
            if (area != nullptr && area->verticalScrollBar()->maximum() > 0) {
                QCOMPARE(page->eventList()->height(),
                         page->eventList()->minimumSizeHint().height());
            }
        }
        // The page scrolls rather than holding the window taller than the other pages do.
        QVERIFY2(w.view->minimumHeight() <= others,
                 qPrintable(QStringLiteral("least height %1 above the other pages' %2")
                                .arg(w.view->minimumHeight())
                                .arg(others)));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::PageHeightTest)
#include "page_height_test.moc"
