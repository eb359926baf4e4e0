/*
 * Pairs a painted symbol with a `TickLabel`. The row's left margin reserves a square one font line
 * high plus a gap, and `paintEvent` draws the symbol there from a pixmap cache keyed by name.
 * `setSymbolText` repaints only that square when the symbol changes and hands the text to the
 * `TickLabel`. Palette or font changes drop the cache and resize the margin.
 */
#include "app/live/symbol_tick_label.h"

#include "app/live/tick_label.h"
#include "app/look/icon_library.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace veltoria {

namespace {

constexpr int gap = 6; // between the symbol and the text

} // namespace

SymbolTickLabel::SymbolTickLabel(TextStyle style, FontVariant variant, QWidget* parent)
    : QWidget(parent), text_(new TickLabel) {
    Typography::apply(this, style, variant);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(side() + gap, 0, 0, 0); // the symbol is painted in the margin
    row->setSpacing(0);
    row->addWidget(text_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SymbolTickLabel::setSymbolText(const SymbolText& value) {
    const QString symbol = QString::fromUtf8(value.symbol.data(), qsizetype(value.symbol.size()));
    if (symbol != symbol_) {
        symbol_ = symbol;
        // Only the symbol's square is repainted; the text repaints itself.
        update(0, 0, side(), height());
    }
    text_->setText(QString::fromStdString(value.text));
}

QString SymbolTickLabel::text() const {
    return text_->text();
}

int SymbolTickLabel::side() const {
    return fontMetrics().height();
}

void SymbolTickLabel::paintEvent(QPaintEvent*) {
    // An empty symbol leaves the square blank.
    if (symbol_.isEmpty()) {
        return;
    }
    auto found = images_.find(symbol_);
    // Made again when missing or made for another pixel ratio, tinted in the palette's text
    // colour.
    if (found == images_.end() || found->devicePixelRatio() != devicePixelRatioF()) {
        found = images_.insert(
            symbol_, IconLibrary::templatePixmap(symbol_, palette().color(QPalette::WindowText),
                                                 side(), devicePixelRatioF()));
    }
    QPainter painter(this);
    // Centred vertically: a height of 24 and a side of 18 place it at y 3.
    painter.drawPixmap(0, (height() - side()) / 2, *found);
}

void SymbolTickLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const auto type = event->type();
    if (type == QEvent::PaletteChange || type == QEvent::FontChange) {
        // The cached pixmaps bake in the colour and size, so both changes discard them.
        images_.clear();
        if (layout() != nullptr) { // a font may arrive before the row is built
            layout()->setContentsMargins(side() + gap, 0, 0, 0);
        }
        update();
    }
}

} // namespace veltoria
