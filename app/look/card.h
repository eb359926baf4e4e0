#pragma once

#include <QFrame>

class QLayout;
class QVBoxLayout;

namespace veltoria {

/// The rounded graphite panel that groups a view's content: a column with 10 points between
/// items and 16 points of padding, spanning the full available width with its content at the
/// leading edge.
class Card : public QFrame {
    Q_OBJECT

public:
    static constexpr int spacing = 10;
    static constexpr int padding = 16;
    static constexpr qreal cornerRadius = 20;

    explicit Card(QWidget* parent = nullptr);

    /// Adds a widget below the others. A widget that can expand horizontally, or that wraps
    /// its text, takes the card's full inner width; any other keeps its natural width at the
    /// leading edge (buttons, icons, short rows).
    void addWidget(QWidget* widget);
    /// Adds a widget with an explicit alignment (none: full width).
    void addWidget(QWidget* widget, Qt::Alignment alignment);
    /// Adds a nested layout, which spans the full inner width (e.g. a row with a stretch).
    void addLayout(QLayout* layout);
    /// The column itself; its last item is the stretch that keeps the content at the top, so
    /// insert before it rather than append.
    QVBoxLayout* contentLayout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_;
};

} // namespace veltoria
