#pragma once

#include <QWidget>

#include <vector>

class QGridLayout;
class QLayoutItem;

namespace veltoria {

/// Cards in as many equal columns as fit, each at least `minimumCellWidth` wide, filled row by
/// row and re-flowed when the width changes. Grids of the same width and least cell width have
/// cards of one width, however few cards each holds.
class CardGrid : public QWidget {
    Q_OBJECT

public:
    /// The points between columns and between rows, unless given.
    static constexpr int defaultSpacing = 12;

    /// A card of a row lower than the row's tallest stretches to its height, unless
    /// `cellAlignment` places it (Qt::AlignTop: at the top, at its own height).
    explicit CardGrid(int minimumCellWidth, int spacing = defaultSpacing,
                      Qt::Alignment cellAlignment = {}, QWidget* parent = nullptr);

    /// Shows `cards`, in order; the grid takes them over. Cards it held before and that are not
    /// among them are deleted. Main thread only.
    void setCards(std::vector<QWidget*> cards);
    const std::vector<QWidget*>& cards() const { return cards_; }
    /// How many columns the current width gives.
    int columns() const { return columns_; }

    /// As narrow as one column of the cards, whatever the columns now: a narrower width
    /// re-flows the cards into fewer columns.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    void place();

    int minimumCellWidth_;
    int spacing_;
    Qt::Alignment cellAlignment_;
    int columns_ = 1;
    QGridLayout* grid_;
    std::vector<QWidget*> cards_;
    /// What stands in the columns that no card fills; owned by the grid's layout.
    std::vector<QLayoutItem*> emptyCells_;
};

} // namespace veltoria
