#include "app/look/card_grid.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QSize>

#include <algorithm>

namespace veltoria {

namespace {

// A cell without a card that still counts as the column's item: the grid leaves its spacing
// only between columns that hold something, so an empty column would hand its share of the
// spacing to the cards.
class EmptyCell : public QSpacerItem {
public:
    EmptyCell() : QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Minimum) {}
    bool isEmpty() const override { return false; }
};

} // namespace

CardGrid::CardGrid(int minimumCellWidth, int spacing, Qt::Alignment cellAlignment, QWidget* parent)
    : QWidget(parent), minimumCellWidth_(minimumCellWidth), spacing_(spacing),
      cellAlignment_(cellAlignment), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(spacing_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CardGrid::setCards(std::vector<QWidget*> cards) {
    for (QWidget* old : cards_) {
        if (std::find(cards.begin(), cards.end(), old) == cards.end()) {
            grid_->removeWidget(old);
            old->deleteLater();
        }
    }
    cards_ = std::move(cards);
    place();
}

int CardGrid::columnsFor(int width) const {
    return std::max(1, (width + spacing_) / (minimumCellWidth_ + spacing_));
}

QSize CardGrid::minimumSizeHint() const {
    // The layout's own minimum is that of the columns it holds now, which would keep the page
    // from ever giving the grid the narrower width that drops a column.
    int width = 0;
    for (const QWidget* card : cards_) {
        if (const int index = grid_->indexOf(card); index >= 0) {
            width = std::max(width, grid_->itemAt(index)->minimumSize().width());
        }
    }
    return {width, QWidget::minimumSizeHint().height()};
}

void CardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (columnsFor(event->size().width()) != columns_) {
        place();
    }
}

void CardGrid::place() {
    columns_ = columnsFor(width());
    for (QWidget* card : cards_) {
        grid_->removeWidget(card);
    }
    for (QLayoutItem* cell : emptyCells_) {
        grid_->removeItem(cell);
        delete cell;
    }
    emptyCells_.clear();
    // Every column of the width shares it, also when fewer cards than columns fill a row.
    for (int c = 0; c < std::max(grid_->columnCount(), columns_); ++c) {
        grid_->setColumnStretch(c, c < columns_ ? 1 : 0);
    }
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        const int index = static_cast<int>(i);
        grid_->addWidget(cards_[i], index / columns_, index % columns_, cellAlignment_);
    }
    // The columns a short first row leaves empty, so that its cards are as wide as a full row's.
    for (int c = static_cast<int>(cards_.size()); c < columns_; ++c) {
        emptyCells_.push_back(new EmptyCell);
        grid_->addItem(emptyCells_.back(), 0, c);
    }
}

} // namespace veltoria
