/*
 * Lays out a scrollable column of form sections, each an optional header label above a new Card,
 * with optional footer captions, all packed at the top. The constructor puts a stretch in the
 * column, and every later insertion goes just before it, at count() - 1. So the constructor must
 * run first, and the stretch must stay the column's last item.
 */
#include "app/core/grouped_form.h"

#include "app/core/color.h"
#include "app/core/typography.h"
#include "app/core/veltoria_stage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

GroupedForm::GroupedForm(QWidget* parent) : QScrollArea(parent) {
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(8);
    column_->addStretch(1);
    setWidget(content);
    setWidgetResizable(true);
    // Only vertical scrolling; with widgetResizable the content widget is resized to the viewport.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    veltoriaGround(this);
}

Card* GroupedForm::addSection(const QString& header) {
    const int end = column_->count() - 1; // before the closing stretch
    // Only the stretch is present before the first section (count 1), so the first section gets no
    // 12-pixel gap and every later one does.
    if (column_->count() > 1) {
        column_->insertSpacing(end, 12);
    }
    if (!header.isEmpty()) {
        QLabel* title = Typography::label(header, TextStyle::subheadline, Color::secondary());
        title->setFont(Typography::semibold(TextStyle::subheadline));
        column_->insertWidget(column_->count() - 1, title);
    }
    auto* card = new Card;
    column_->insertWidget(column_->count() - 1, card);
    return card;
}

QLabel* GroupedForm::addFooter(const QString& text) {
    QLabel* footer = Typography::label(text, TextStyle::footnote, Color::secondary());
    // Indented to line up with the card's content rather than its rounded edge.
    footer->setContentsMargins(Card::padding, 0, Card::padding, 0);
    column_->insertWidget(column_->count() - 1, footer);
    return footer;
}

} // namespace veltoria
