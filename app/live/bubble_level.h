#pragma once

#include "app/live/soft_shadow.h"
#include "kit/live/motion_pose.h"

#include <QPixmap>
#include <QWidget>

namespace veltoria {

/// A spirit level seen from above: a disc whose edge stands for 90°, rings at 30° and 60°, a
/// cross, the sound's band where the tilt modes sound or its octave lines, and a bubble that
/// moves right when the board rolls right and up when it tilts forward. The disc and its marks
/// are drawn once for a size and sound; a new pose repaints only where the bubble was and is.
/// It paints its whole area itself, in the card's colour. Main thread only.
class BubbleLevel : public QWidget {
    Q_OBJECT

public:
    static constexpr int pictureHeight = 200;

    explicit BubbleLevel(QWidget* parent = nullptr);

    /// Shows the bubble at `pitch` and `roll` (degrees) over `marks`; repaints only what changed.
    void setLevel(double pitch, double roll, const LevelMarks& marks);

    const LevelMarks& marks() const { return marks_; }
    /// The disc and marks as drawn for the current size.
    BubbleLevelLayout layout() const;

    QSize sizeHint() const override { return {240, pictureHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect bubbleRect(double pitch, double roll) const;
    void paintDisc(QPainter& painter, const BubbleLevelLayout& level) const;
    void paintMarks(QPainter& painter, const BubbleLevelLayout& level) const;

    double pitch_ = 0;
    double roll_ = 0;
    LevelMarks marks_;
    QPixmap disc_; // the disc and its marks; null: to be drawn again
    SoftShadow bubbleShadow_;
};

} // namespace veltoria
