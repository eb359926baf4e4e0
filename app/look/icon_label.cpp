/*
 * Lays a picture label and a text label side by side, and keeps the picture a square template
 * pixmap as tall as one line of the text's font. refreshImage rebuilds the pixmap whenever the
 * image, the colour, the font or the style changes. changeEvent also sends the widget's own
 * palette, font and enabled changes there. The tint is the image colour when it is valid, else
 * this widget's window-text colour.
 */
#include "app/look/icon_label.h"

#include "app/look/icon_library.h"
#include "app/look/veltoria_stage.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace veltoria {

IconLabel::IconLabel(const QString& image, const QString& text, TextStyle style, QWidget* parent)
    : QWidget(parent), image_(image), picture_(new QLabel(this)),
      text_(Typography::label(text, style, QColor(), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Top alignment keeps the picture beside the first line when the text wraps to several lines.
    layout->addWidget(picture_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    Typography::apply(this, style);
    refreshImage();
}

QString IconLabel::text() const {
    return text_->text();
}

void IconLabel::setText(const QString& text) {
    text_->setText(text);
}

void IconLabel::setImage(const QString& image) {
    image_ = image;
    refreshImage();
}

void IconLabel::setColor(const QColor& color) {
    if (color.isValid()) {
        setForeground(this, color);
    } else {
        // An empty palette drops the foreground set earlier, so the colour is inherited from the
        // parent again.
        setPalette(QPalette());
    }
    refreshImage();
}

void IconLabel::setImageColor(const QColor& color) {
    imageColor_ = color;
    refreshImage();
}

void IconLabel::setTextStyle(TextStyle style, FontVariant variant) {
    const QFont font = Typography::font(style, variant);
    setFont(font);
    text_->setFont(font);
    refreshImage();
}

void IconLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const auto type = event->type();
    if (type == QEvent::PaletteChange || type == QEvent::FontChange ||
        type == QEvent::EnabledChange) {
        refreshImage();
    }
}

void IconLabel::refreshImage() {
    const QFontMetrics metrics(text_->font());
    const int side = metrics.height();
    // This widget's own palette, not the text's: a palette change reaches this widget before
    // it reaches its children, so the text's would still be the old one here.
    const QColor tint = imageColor_.isValid() ? imageColor_ : palette().color(QPalette::WindowText);
    const QPixmap pixmap = IconLibrary::templatePixmap(image_, tint, side, devicePixelRatioF());
    picture_->setPixmap(pixmap);
    // A null pixmap, from an unknown name, collapses and hides the picture; the layout skips a
    // hidden widget, so the text starts at the left edge.
    picture_->setFixedSize(pixmap.isNull() ? QSize(0, 0) : QSize(side, side));
    picture_->setVisible(!pixmap.isNull());
}

} // namespace veltoria
