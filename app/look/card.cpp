#include "app/look/card.h"

#include "app/look/color.h"
#include "app/look/icon_label.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veltoria {

namespace {

// Whether `widget` wraps its text. Asked directly, as a label reports a height for its width
// only while it has text and is shown, and many are added empty or hidden.
bool wrapsText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->wordWrap();
    }
    const auto* iconLabel = qobject_cast<const IconLabel*>(widget);
    return iconLabel != nullptr && iconLabel->textLabel()->wordWrap();
}

} // namespace

Card::Card(QWidget* parent) : QFrame(parent), layout_(new QVBoxLayout(this)) {
    layout_->setSpacing(spacing);
    layout_->setContentsMargins(padding, padding, padding, padding);
    // Extra height goes below the content, never between its items.
    layout_->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Card::addWidget(QWidget* widget) {
    const bool fillsWidth = (widget->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) ||
                            widget->hasHeightForWidth() || wrapsText(widget);
    addWidget(widget, fillsWidth ? Qt::Alignment() : Qt::AlignLeft);
}

void Card::addWidget(QWidget* widget, Qt::Alignment alignment) {
    layout_->insertWidget(layout_->count() - 1, widget, 0, alignment);
}

void Card::addLayout(QLayout* layout) {
    layout_->insertLayout(layout_->count() - 1, layout);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, Color::Veltoria::graphite());
}

} // namespace veltoria
