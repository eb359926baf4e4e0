#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

namespace veltoria {

/// The splash's light trails: four roses stroked with the signal-to-amber gradient (a blurred
/// glow, two thin offset trails and the main trail), each drawn from its start to `progress`
/// of its length, and a warm white centre dot whose opacity is `progress`.
class LightTrails : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress)

public:
    explicit LightTrails(QWidget* parent = nullptr);

    double progress() const { return progress_; }
    /// Clamps to 0 to 1 and redraws.
    void setProgress(double progress);

    /// Draws the five layers into `rect` at `progress`; the widget paints with this, and
    /// tests and previews can draw onto an image with it. Main thread only.
    static void draw(QPainter& painter, const QRectF& rect, double progress);

    QSize sizeHint() const override { return {220, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_ = 0;
};

} // namespace veltoria
