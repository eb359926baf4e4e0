/*
 * Remembers, for each page of a stacked widget, the widget that had the focus when the focus left
 * that page, and focuses it again when the stack shows that page once more. The application's
 * focus changes write the notes; the stack's currentChanged signal reads them.
 */
#include "app/look/stack_focus.h"

#include <QApplication>
#include <QStackedWidget>

#include <algorithm>

namespace veltoria {

void StackFocus::follow(QStackedWidget* stack, QWidget* view) {
    // Looks for any direct StackFocus child, whatever its name, so a second call adds no second
    // follower.
    if (stack->findChild<StackFocus*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        new StackFocus(stack, view);
    }
}

StackFocus::StackFocus(QStackedWidget* stack, QWidget* view)
    : QObject(stack), stack_(stack), view_(view) {
    connect(qApp, &QApplication::focusChanged, this, &StackFocus::noteFocus);
    connect(stack, &QStackedWidget::currentChanged, this, &StackFocus::giveBack);
}

QWidget* StackFocus::pageOf(QWidget* widget) const {
    while (widget != nullptr && widget->parentWidget() != stack_) {
        widget = widget->parentWidget();
    }
    return widget;
}

void StackFocus::noteFocus(QWidget* old, QWidget* now) {
    QWidget* page = pageOf(old);
    if (page == nullptr || page == pageOf(now)) {
        return; // the focus moved within a page, or came from outside the stack
    }
    // One entry per page: the page's older entry goes, along with any whose page has been
    // destroyed.
    std::erase_if(places_, [page](const auto& place) {
        return place.first == nullptr || place.first == page;
    });
    places_.emplace_back(page, old);
}

void StackFocus::giveBack(int index) {
    QWidget* page = stack_->widget(index);
    const auto place = std::find_if(places_.begin(), places_.end(),
                                    [page](const auto& p) { return p.first == page; });
    if (page == nullptr || place == places_.end()) {
        return; // a page shown for the first time
    }
    QWidget* widget = place->second;
    QWidget* focus = QApplication::focusWidget();
    // A page changing while the focus is in another part of the window leaves that focus where it
    // is.
    const bool ours = focus == nullptr || focus == view_ || view_->isAncestorOf(focus);
    if (widget != nullptr && ours && stack_->isVisible() && widget->isVisible() &&
        widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus) {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace veltoria
