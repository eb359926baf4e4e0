#include "app/look/grouped_form.h"

#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"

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
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    veltoriaGround(this);
}

QLabel* GroupedForm::headerLabel(const QString& text) {
    QLabel* title = Typography::label(text, TextStyle::subheadline, Color::secondary());
    title->setFont(Typography::semibold(TextStyle::subheadline));
    return title;
}

Card* GroupedForm::addSection(const QString& header) {
    return addSection(header.isEmpty() ? nullptr : headerLabel(header));
}

Card* GroupedForm::addSection(QWidget* header) {
    const int end = column_->count() - 1; // before the closing stretch
    if (column_->count() > 1) {
        column_->insertSpacing(end, 12);
    }
    if (header != nullptr) {
        column_->insertWidget(column_->count() - 1, header);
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
