#pragma once

#include <QWidget>

#include <vector>

class QGridLayout;

namespace veltoria {

/// Cards in as many equal columns as fit, each at least `minimumCellWidth` wide, filled row by
/// row and re-flowed when the width changes.
class CardGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 12;

    explicit CardGrid(int minimumCellWidth, QWidget* parent = nullptr);

    /// Shows `cards`, in order; the grid takes them over. Cards it held before and that are not
    /// among them are deleted. Main thread only.
    void setCards(std::vector<QWidget*> cards);
    const std::vector<QWidget*>& cards() const { return cards_; }
    /// How many columns the current width gives.
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    void place();

    int minimumCellWidth_;
    int columns_ = 1;
    QGridLayout* grid_;
    std::vector<QWidget*> cards_;
};

} // namespace veltoria
