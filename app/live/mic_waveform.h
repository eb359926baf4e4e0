#pragma once

#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <vector>

namespace veltoria {

/// The microphone test's small live picture: the history of RMS values as an amber trace,
/// oldest at the left, and the peak level as a bar at the right edge, on a graphite panel.
///
/// Main thread only; it draws what it was last given.
class MicWaveform : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumHeight = 80;
    static constexpr int idealHeight = 100;
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal lineWidth = 1.5;
    static constexpr qreal barWidth = 6;
    /// From the bar's left side to the right edge.
    static constexpr qreal barInset = 8;
    static constexpr qreal barOpacity = 0.7;

    explicit MicWaveform(QWidget* parent = nullptr);

    /// Shows `samples` (RMS values, oldest first) and `level` (0 to 1); `on` tells the
    /// accessibility value whether the capture runs. Repaints only when something changed.
    void setValues(const std::vector<float>& samples, float level, bool on);

    /// The accessibility value: the level as "%.0f percent" while the capture is on, else "off".
    static QString accessibilityValue(float level, bool on);

    /// The trace's points in a picture of `size`: an RMS of 0 or less on the bottom margin line
    /// (95 % down), 0.25 or more on the top one (5 % down), the oldest value at the left edge
    /// and the newest at the right.
    static QPolygonF trace(const std::vector<float>& samples, QSizeF size);
    /// The level bar in a picture of `size`, growing up from the bottom edge; empty at level 0.
    static QRectF levelBar(float level, QSizeF size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<float> samples_;
    float level_ = 0;
};

} // namespace veltoria
