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
/// over a soft shadow. A pitch that jumps a degree or more glides there over 50 ms. It paints
/// its whole area itself, in the card's colour, the ground and shadow from a picture drawn once,
/// and repaints only where the board was and is, and only for a change that moves a corner or
/// the finger by a point; as one accessibility element it reads the angles. Main thread only.
class BoardPose : public QWidget {
    Q_OBJECT

public:
    static constexpr int pictureHeight = 170;
    /// How long the picture takes to follow a new pitch.
    static constexpr int glideMs = 50;
    /// A smaller jump of the pitch is not worth gliding, degrees.
    static constexpr double glideFrom = 1.0;
    /// A change that moves no corner of the board and not the finger by this many points
    /// looks the same: not drawn.
    static constexpr double drawFrom = 1.0;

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
    /// Whether `pose` would be drawn visibly apart from the pose drawn now.
    bool showsApart(const Pose& pose) const;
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
