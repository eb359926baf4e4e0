#pragma once

#include "kit/live/motion_pose.h"

#include <QPixmap>
#include <QRect>
#include <QTransform>
#include <QWidget>

class QVariantAnimation;

namespace veltoria {

/// The picture of the board as it is held: the body with its touch strip, the finger on the
/// strip while touched and the forward arrow, turned in perspective by the pitch and the roll
/// over a soft shadow. A new pitch a degree or more away glides there over 50 ms. It paints its
/// whole area itself, in the card's colour, the ground and shadow from a picture drawn once,
/// and repaints only where the board was and is, and only for a change that shows; as one
/// accessibility element it reads the angles. Main thread only.
class BoardPose : public QWidget {
    Q_OBJECT

public:
    static constexpr int pictureHeight = 170;
    /// How long the picture takes to follow a new pitch.
    static constexpr int glideMs = 50;
    /// A smaller change of pitch moves the picture too little to be worth gliding, degrees.
    static constexpr double glideFrom = 1.0;
    /// A smaller change of either angle moves no edge by half a point: not drawn.
    static constexpr double drawFrom = 0.25;

    explicit BoardPose(QWidget* parent = nullptr);

    /// Shows `pose`; repaints only when it changed.
    void setPose(const Pose& pose);
    /// The pose it is heading for.
    const Pose& pose() const { return target_; }
    /// The pose drawn now.
    const Pose& shownPose() const { return shown_; }

    QSize sizeHint() const override { return {240, pictureHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void show(const Pose& pose);
    QTransform turn(const Pose& pose) const;
    QRect boardBounds(const Pose& pose) const;
    const QPixmap& ground();
    void paintBoard(QPainter& painter, const QTransform& turn);
    const QPixmap& forwardMark();

    Pose shown_; // the pose drawn now, between `from_` and `target_` while gliding
    Pose from_;
    Pose target_;
    QVariantAnimation* glide_;
    QPixmap ground_; // the card's colour and the shadow; null: to be drawn again
    QPixmap forwardMark_;
};

} // namespace veltoria
