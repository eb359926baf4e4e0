#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace veltoria {

/// A small spinner for a wait of unknown length: an arc in the accent colour turning round a
/// dim ring. It turns only while it is on screen, so a hidden one costs nothing.
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    /// One turn takes this long.
    static constexpr int turnMilliseconds = 1000;
    /// Time between two frames.
    static constexpr int frameMilliseconds = 33;

    explicit BusyIndicator(int side = 16, QWidget* parent = nullptr);

    /// Where the arc starts, in degrees clockwise from the top.
    int angle() const { return angle_; }
    /// Whether it is turning (it is on screen).
    bool isSpinning() const { return timer_.isActive(); }
    /// Moves the arc on by one frame and repaints; the timer calls it while on screen.
    void advance();

    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int side_;
    int elapsed_ = 0; // milliseconds into the turn
    int angle_ = 0;
    QBasicTimer timer_;
};

} // namespace veltoria
