/*
 * Derives every text style's font from a body font: the size scales by the style's ratio to 13
 * points, held to a floor, and the weight is the style's own unless the variant names one. The
 * one-argument font, apply and label all go through the same derivation, with the application font
 * as the body.
 */
#include "app/look/typography.h"

#include "app/look/veltoria_stage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>

#include <algorithm>

namespace veltoria {

double Typography::scale(TextStyle style) {
    // Proportions of the desktop text styles to a body size of 13 points.
    switch (style) {
    case TextStyle::largeTitle:
        return 26.0 / 13.0;
    case TextStyle::title:
        return 22.0 / 13.0;
    case TextStyle::title2:
        return 17.0 / 13.0;
    case TextStyle::title3:
        return 15.0 / 13.0;
    case TextStyle::headline:
    case TextStyle::body:
        return 1.0;
    case TextStyle::callout:
        return 12.0 / 13.0;
    case TextStyle::subheadline:
        return 11.0 / 13.0;
    case TextStyle::footnote:
    case TextStyle::caption:
        return 10.0 / 13.0;
    case TextStyle::caption2:
        return 9.5 / 13.0;
    }
    // Reached only by a value outside the listed styles.
    return 1.0;
}

QFont::Weight Typography::defaultWeight(TextStyle style) {
    return style == TextStyle::headline ? QFont::Bold : QFont::Normal;
}

QFont Typography::font(TextStyle style, FontVariant variant) {
    return font(style, QApplication::font(), variant);
}

QFont Typography::font(TextStyle style, const QFont& body, FontVariant variant) {
    QFont result = body;
    if (variant.monospaced) {
        // The fixed-pitch font replaces the body font entirely; its size is then set from the
        // body's below.
        result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Whichever font the family resolves to, the matcher prefers a fixed-pitch one.
        result.setStyleHint(QFont::Monospace);
        result.setFixedPitch(true);
    }
    // A font may be sized in pixels rather than points; scale whichever it uses.
    if (body.pointSizeF() > 0) {
        // A 9-point body makes caption 6.9 points, raised to 8; a 6-point body lowers the floor to
        // 6, so the floor never exceeds the body size itself.
        const double floor = std::min(body.pointSizeF(), minimumPointSize);
        result.setPointSizeF(std::max(floor, body.pointSizeF() * scale(style)));
    } else {
        const int floor = std::min(body.pixelSize(), minimumPixelSize);
        // A 16-pixel body makes caption2 qRound(11.7) = 12 pixels; the 1 keeps a tiny body from
        // giving size 0.
        result.setPixelSize(std::max({1, floor, qRound(body.pixelSize() * scale(style))}));
    }
    result.setWeight(variant.weight.value_or(defaultWeight(style)));
    return result;
}

void Typography::apply(QWidget* widget, TextStyle style, FontVariant variant) {
    widget->setFont(font(style, variant));
}

QLabel* Typography::label(const QString& text, TextStyle style, const QColor& color,
                          QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    apply(label, style);
    if (color.isValid()) {
        setForeground(label, color);
    }
    return label;
}

} // namespace veltoria
