#pragma once

#include "app/look/icon_label.h"
#include "app/look/typography.h"
#include "kit/live/symbol_text.h"

#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace veltoria {

// The pieces the Sensors tab's text panels share: a headline title over a tight column.

inline QLabel* panelTitle(const QString& text, const QColor& color = QColor()) {
    QLabel* title = Typography::label(text, TextStyle::headline, color);
    title->setObjectName(QStringLiteral("title"));
    return title;
}

/// The panel's column: no margins, `spacing` points between items.
inline QVBoxLayout* panelColumn(QWidget* panel, int spacing = 4) {
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

/// Sets an icon label's image and text to `value`, touching only what differs.
inline void syncSymbolText(IconLabel* label, const SymbolText& value) {
    const QString image = QString::fromUtf8(value.symbol.data(), qsizetype(value.symbol.size()));
    if (label->image() != image) {
        label->setImage(image);
    }
    const QString text = QString::fromStdString(value.text);
    if (label->text() != text) {
        label->setText(text);
    }
}

} // namespace veltoria
