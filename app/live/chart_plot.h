#pragma once

#include "app/live/plot_picture.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace veltoria {

class LineChart;

/// A line chart's drawing area, as wide as it is given and ideally 140 points high: the chart's
/// lines and zero line on a graphite plate, kept as a picture that scrolls with time, the
/// range's labels at its left corners on chips of bare plate that no line crosses, and the
/// plate's corners rounded off in the ground's colour. Main thread only.
class ChartPlot final : public QWidget {
    Q_OBJECT

public:
    explicit ChartPlot(const LineChart& chart, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Brings the picture up to the chart and draws it, with the label chips over it.
    void paintPicture(QPainter& painter);
    /// Draws the plate, zero line and lines straight with the painter.
    void paintWithPainter(QPainter& painter);
    /// The zero line as whole rows of the painter's device pixels.
    void paintZeroLine(QPainter& painter);
    /// The ground's colour outside the plate's rounded corners.
    void paintCorners(QPainter& painter);
    /// The range's upper bound at the top left, its lower bound at the bottom left.
    void paintLabels(QPainter& painter);
    /// The labels with their padding: where the plate stays bare.
    std::pair<QRect, QRect> labelChips();

    const LineChart& chart_;
    PlotPicture picture_;
    // What the label chips were last worked out for, and the chips.
    struct Chips {
        QString upper;
        QString lower;
        QFont font;
        QSize size;
        bool operator==(const Chips&) const = default;
    };
    std::optional<Chips> chipsFor_;
    std::pair<QRect, QRect> chips_;
    // One rounded corner in each quarter: the ground's colour outside, clear inside.
    QPixmap corners_;
    QColor cornerGround_;
};

} // namespace veltoria
