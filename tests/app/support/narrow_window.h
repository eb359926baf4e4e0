#pragma once

#include "app/shell/content_view.h"
#include "tests/app/support/desktop_font.h"
#include "tests/app/support/shown_window.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <vector>

// What the tests of a narrowed window share: a larger desktop text, narrowing the window, and
// finding what it cuts off.
namespace veltoria::test {

// The widths the narrow-window tests bring the window to, widest first, as a user narrowing it
// does; 0 stands for the least width the window allows.
inline const std::vector<int> narrowingWidths{980, 800, 640, 500, 0};

// Resizes the window to `width` (its least width for 0) and lets every layout settle: a grid
// that re-flows on its new width asks its page for another pass.
inline void narrowTo(ShownWindow& w, int width) {
    w.view->resize(std::max(width, 1), ContentView::defaultSize.height());
    for (int pass = 0; pass < 3; ++pass) {
        w.settle();
    }
}

// The visible widgets of the window that reach past the sides of the scroll area's viewport
// they stand in, or past the window's sides when in none, and the tabs that reach past their
// bar, named for the failure message.
inline QStringList cutOff(ShownWindow& w) {
    QStringList cut;
    for (QWidget* widget : w.view->findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        QWidget* bound = w.view.get();
        for (QWidget* up = widget->parentWidget(); up != w.view.get(); up = up->parentWidget()) {
            const auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
            if (area != nullptr && area->viewport() == up) {
                bound = up;
                break;
            }
        }
        const int left = widget->mapTo(bound, QPoint()).x();
        if (left < 0 || left + widget->width() > bound->width()) {
            QString text;
            if (const auto* label = qobject_cast<QLabel*>(widget)) {
                text = label->text();
            } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
                text = button->text();
            }
            cut << QStringLiteral("%1 \"%2\" at %3 + %4 in %5")
                       .arg(QLatin1String(widget->metaObject()->className()), text.left(30))
                       .arg(left)
                       .arg(widget->width())
                       .arg(bound->width());
        }
    }
    // A tab bar's tabs: the bar may be narrower than they are, and scroll them.
    for (const QTabBar* bar : w.view->findChildren<QTabBar*>()) {
        for (int index = 0; bar->isVisible() && index < bar->count(); ++index) {
            const QRect tab = bar->tabRect(index);
            if (tab.left() < 0 || tab.right() >= bar->width()) {
                cut << QStringLiteral("tab \"%1\" at %2 + %3 in %4")
                           .arg(bar->tabText(index))
                           .arg(tab.left())
                           .arg(tab.width())
                           .arg(bar->width());
            }
        }
    }
    return cut;
}

} // namespace veltoria::test
