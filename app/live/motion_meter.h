#pragma once

#include "kit/live/motion_movement.h"

#include <QWidget>

class QLabel;

namespace veltoria {

class TickLabel;

/// A meter's bar: a track, a fill from the leading edge that turns from amber to the signal
/// colour at full scale, and the threshold mark. It paints its whole area itself, in the card's
/// colour, and repaints only when what it draws changed. Main thread only.
class MeterBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 10;

    explicit MeterBar(QWidget* parent = nullptr);

    void setReading(const MeterReading& reading);
    /// What it draws at its current width.
    MeterLayout layout() const { return MeterLayout::make(reading_, width()); }

    QSize sizeHint() const override { return {200, barHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MeterReading reading_;
    MeterLayout drawn_;
};

/// One measured value against the sound's full scale: the title and the value's text over the
/// bar. Main thread only.
class MotionMeter : public QWidget {
    Q_OBJECT

public:
    explicit MotionMeter(QWidget* parent = nullptr);

    /// Shows `reading`; touches only what changed.
    void setReading(const MeterReading& reading);

    QString title() const;
    QString text() const;
    MeterBar* bar() const { return bar_; }

private:
    QLabel* title_;
    TickLabel* text_;
    MeterBar* bar_;
};

} // namespace veltoria
