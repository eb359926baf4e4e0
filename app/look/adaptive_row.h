#pragma once

#include <QWidget>

#include <vector>

class QBoxLayout;

namespace veltoria {

/// Lays its widgets out in a row when the row fits the width it is given, else in a column:
/// the desktop form of "the first arrangement that fits". Main thread only.
class AdaptiveRow : public QWidget {
    Q_OBJECT

public:
    /// How the items stand in either arrangement: spacing and alignment.
    struct Arrangement {
        int spacing = 0;
        Qt::Alignment alignment; ///< of each item; none: it takes the full breadth
    };

    AdaptiveRow(Arrangement row, Arrangement column, QWidget* parent = nullptr);

    /// Appends a widget. In the row it wants `rowWidth` points (its size hint's width when
    /// negative) and takes its share of the spare width by `stretch`; what no widget takes
    /// stays free at the trailing end. Hidden widgets take no room.
    void addWidget(QWidget* widget, int rowWidth = -1, int stretch = 0);

    /// Whether the widgets stand in a row now.
    bool isRow() const { return isRow_; }
    /// The width the visible widgets need side by side.
    int rowWidth() const;

    /// As narrow as the widest widget: narrower than the row, the widgets go in a column.
    QSize minimumSizeHint() const override;

signals:
    /// The arrangement changed.
    void arranged(bool row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void arrange();

    struct Item {
        QWidget* widget;
        int rowWidth;
    };

    QBoxLayout* layout_;
    std::vector<Item> items_;
    Arrangement row_;
    Arrangement column_;
    bool isRow_ = true;
};

} // namespace veltoria
