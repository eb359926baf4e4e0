#include "app/look/adaptive_row.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

namespace veltoria {

AdaptiveRow::AdaptiveRow(Arrangement row, Arrangement column, QWidget* parent)
    : QWidget(parent), layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)), row_(row),
      column_(column) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(row_.spacing);
    // The row's width must not become the widget's minimum, or it could never turn a column.
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
    // Takes the width the widgets leave in the row; in the column it is empty and adds nothing.
    layout_->addStretch(0);
}

void AdaptiveRow::addWidget(QWidget* widget, int rowWidth, int stretch) {
    items_.push_back({widget, rowWidth});
    layout_->insertWidget(layout_->count() - 1, widget, stretch,
                          isRow_ ? row_.alignment : column_.alignment);
    arrange();
}

int AdaptiveRow::rowWidth() const {
    int total = 0;
    int visible = 0;
    for (const Item& item : items_) {
        if (item.widget->isHidden()) {
            continue;
        }
        total += item.rowWidth >= 0 ? item.rowWidth : item.widget->sizeHint().width();
        ++visible;
    }
    return total + std::max(0, visible - 1) * row_.spacing;
}

QSize AdaptiveRow::minimumSizeHint() const {
    int width = 0;
    for (const Item& item : items_) {
        if (!item.widget->isHidden()) {
            width = std::max(width, item.widget->minimumSizeHint().width());
        }
    }
    return {width, layout_->minimumSize().height()};
}

void AdaptiveRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

bool AdaptiveRow::event(QEvent* event) {
    // A child shown, hidden or grown may make the row fit or no longer fit.
    if (event->type() == QEvent::LayoutRequest) {
        arrange();
    }
    return QWidget::event(event);
}

void AdaptiveRow::arrange() {
    const bool row = rowWidth() <= width();
    if (row == isRow_) {
        return;
    }
    isRow_ = row;
    const Arrangement& now = row ? row_ : column_;
    layout_->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout_->setSpacing(now.spacing);
    for (const Item& item : items_) {
        layout_->setAlignment(item.widget, now.alignment);
    }
    emit arranged(row);
}

} // namespace veltoria
