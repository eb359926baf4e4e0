/*
 * Builds a settings page by inserting headers, cards, footers and spacing into the column just
 * before a trailing stretch, so the content stays packed at the top. Row labels join one shared
 * LabelColumn.
 */
#include "app/look/grouped_form.h"

#include "app/look/color.h"
#include "app/look/label_column.h"
#include "app/look/typography.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

GroupedForm::GroupedForm(QWidget* parent) : ColumnPage(parent), labels_(new LabelColumn(this)) {
    column()->setSpacing(8);
    // The stretch has to stay last: every insert below targets count() - 1, so the stretch goes on
    // taking up the leftover height under the content.
    column()->addStretch(1);
}

QLabel* GroupedForm::headerLabel(const QString& text) {
    QLabel* title = Typography::label(text, TextStyle::subheadline, Color::secondary());
    title->setFont(Typography::semibold(TextStyle::subheadline));
    return title;
}

Card* GroupedForm::addSection(const QString& header) {
    // An empty header creates no label and takes the same path as a null header widget.
    return addSection(header.isEmpty() ? nullptr : headerLabel(header));
}

Card* GroupedForm::addSection(QWidget* header) {
    separate();
    if (header != nullptr) {
        column()->insertWidget(column()->count() - 1, header);
    }
    auto* card = new Card;
    column()->insertWidget(column()->count() - 1, card);
    return card;
}

void GroupedForm::addWidget(QWidget* widget) {
    separate();
    column()->insertWidget(column()->count() - 1, widget);
}

void GroupedForm::separate() {
    // Before the closing stretch, and only after something.
    if (column()->count() > 1) {
        column()->insertSpacing(column()->count() - 1, 12);
    }
}

QLabel* GroupedForm::addFooter(const QString& text) {
    QLabel* footer = Typography::label(text, TextStyle::footnote, Color::secondary());
    // Indented to line up with the card's content rather than its rounded edge.
    footer->setContentsMargins(Card::padding, 0, Card::padding, 0);
    column()->insertWidget(column()->count() - 1, footer);
    return footer;
}

void GroupedForm::alignRowLabel(QWidget* label) {
    labels_->add(label);
}

} // namespace veltoria
