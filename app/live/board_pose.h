#pragma once

#include "app/live/soft_shadow.h"
#include "kit/live/motion_pose.h"

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace veltoria {

/// The picture of the board as it is held: the body with its touch strip, the finger on the
/// strip while touched and the forward arrow, turned in perspective by the pitch and the roll
/// over a soft shadow. A new pitch glides there over 50 ms. It paints its whole area itself, in
/// the card's colour; as one accessibility element it reads the angles. Main thread only.
class BoardPose : public QWidget {
    Q_OBJECT

public:
    static constexpr int pictureHeight = 170;
    /// How long the picture takes to follow a new pitch.
    static constexpr int glideMs = 50;

    explicit BoardPose(QWidget* parent = nullptr);

    /// Shows `pose`; repaints only when it changed.
    void setPose(const Pose& pose);
    /// The pose it is heading for.
    const Pose& pose() const { return target_; }

    QSize sizeHint() const override { return {240, pictureHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBoard(QPainter& painter, const Pose& pose);
    const QPixmap& forwardMark();

    Pose shown_; // the pose drawn now, between `from_` and `target_` while gliding
    Pose from_;
    Pose target_;
    QVariantAnimation* glide_;
    SoftShadow shadow_;
    QPixmap forwardMark_;
};

} // namespace veltoria
