#include "app/look/tab_order.h"

#include <QWidget>

#include <vector>

namespace veltoria {

void placeInTabOrderAfter(QWidget* anchor, QWidget* group) {
    // The group's controls in their present order: the chain runs through the whole window
    // and back to the group.
    std::vector<QWidget*> controls;
    QWidget* widget = group;
    do {
        if ((widget == group || group->isAncestorOf(widget)) &&
            (widget->focusPolicy() & Qt::TabFocus) != 0) {
            controls.push_back(widget);
        }
        widget = widget->nextInFocusChain();
    } while (widget != nullptr && widget != group);
    QWidget* previous = anchor;
    for (QWidget* control : controls) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace veltoria
