#include "app/look/label_column.h"

#include <QEvent>

#include <algorithm>

namespace veltoria {

LabelColumn::LabelColumn(QObject* parent) : QObject(parent) {
}

void LabelColumn::add(QWidget* label) {
    labels_.emplace_back(label);
    label->installEventFilter(this);
    align();
}

int LabelColumn::width() const {
    int widest = 0;
    for (const QPointer<QWidget>& label : labels_) {
        if (label) {
            widest = std::max(widest, label->sizeHint().width());
        }
    }
    return widest;
}

bool LabelColumn::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) &&
        !alignQueued_) {
        // Later: the label itself has not taken the change in yet, so its natural width is the
        // old one.
        alignQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                alignQueued_ = false;
                align();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void LabelColumn::align() {
    // The natural width leaves the minimum out, so the widest label keeps deciding.
    const int column = width();
    for (const QPointer<QWidget>& label : labels_) {
        if (label && label->minimumWidth() != column) {
            label->setMinimumWidth(column);
        }
    }
}

} // namespace veltoria
