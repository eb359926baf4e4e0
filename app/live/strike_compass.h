#pragma once

#include "kit/live/strike_compass_layout.h"

#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace veltoria {

/// The strike directions on a compass, forward up and to the right: each direction's arrow with
/// its note (or chord tone), the sound's unused ones dimmed, the last strike's direction lit
/// for 1.5 s, and in the centre the last strike's note over a disc that an undirected strike
/// lights and fades. A new strike eases in over 0.15 s of the views' clock. It paints its whole
/// area itself, in the card's colour, and repaints only what changed. Main thread only.
class StrikeCompass : public QWidget {
    Q_OBJECT

public:
    static constexpr int pictureHeight = 170;
    /// How long a new strike takes to light its marks, in seconds.
    static constexpr double easeTime = 0.15;

    explicit StrikeCompass(QWidget* parent = nullptr);

    /// Shows `config`'s directions with the last strike `hit` at the views' clock `now`.
    void setStrikes(const DeviceConfig& config, const std::optional<CompassHit>& hit, double now);

    /// What it draws at its current size.
    const StrikeCompassLayout& layout() const { return to_; }

    QSize sizeHint() const override { return {240, pictureHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void paintDisc(QPainter& painter) const;
    void paintMarker(QPainter& painter, std::size_t index);
    const QPixmap& symbol(std::string_view name, const QColor& color);
    QRect discRect() const;

    DeviceConfig config_;
    std::optional<CompassHit> hit_;
    double now_ = 0;
    StrikeCompassLayout from_; // what was drawn when the last strike came in
    StrikeCompassLayout to_;
    std::optional<double> easeStart_; // the clock when the last strike came in, while it eases
    double progress_ = 1;             // of the ease from `from_` to `to_`
    QHash<QString, QPixmap> symbols_;
};

} // namespace veltoria
