#pragma once

#include "kit/instrument/impulse_engine.h"
#include "kit/instrument/up_axis.h"

#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace veltoria {

/// How far the board has been turned about its up axis since the last reset: a small dial
/// showing the angle within the current turn, the total angle, whole turns plus the rest, the
/// up axis and a "Reset" button. A plain view of the values it is given.
class RollReadout : public QWidget {
    Q_OBJECT

public:
    /// The dial's side in points.
    static constexpr int dialSide = 34;

    /// `reset` runs when the user presses "Reset".
    explicit RollReadout(std::function<void()> reset, QWidget* parent = nullptr);

    /// Shows the readout's roll and the up axis; redraws only on change. Main thread only.
    void setValues(const ImpulseReadout& readout, const UpAxis& up);

    /// The total roll: "+370°", "-725°"; "—" for a roll that is not a number.
    static QString totalText(double roll);
    /// Whole turns and the rest: "+1 turn +10°", "-2 turns -5°", "+0 turns -0°".
    static QString turnsText(double roll);
    /// Where the dial's needle ends on a dial of `side` points: the rest of the angle within
    /// the turn, clockwise from straight up.
    static QPointF needleEnd(double roll, double side);

    QLabel* total() const { return total_; }
    QLabel* turns() const { return turns_; }
    QLabel* upText() const { return up_; }
    QPushButton* resetButton() const { return reset_; }

private:
    class Dial;

    double roll_ = 0;
    Dial* dial_;
    QLabel* total_;
    QLabel* turns_;
    QLabel* up_;
    QPushButton* reset_;
};

} // namespace veltoria
