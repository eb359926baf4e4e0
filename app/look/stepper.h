#pragma once

#include <QWidget>

class QToolButton;

namespace veltoria {

/// A value stepped up and down by minus and plus buttons within a range, with no text of its
/// own: the stepper beside a caption. A button is disabled at its end of the range. `stepped`
/// is emitted only for the user's presses.
class Stepper : public QWidget {
    Q_OBJECT

public:
    Stepper(int low, int high, int step, QWidget* parent = nullptr);

    /// Shows `value` without emitting anything.
    void setValue(int value);
    QToolButton* decreaseButton() const { return down_; }
    QToolButton* increaseButton() const { return up_; }

signals:
    /// The user asked for `value`: the current one moved by one step, held to the range.
    void stepped(int value);

private:
    void press(int direction);

    int low_;
    int high_;
    int step_;
    int value_;
    QToolButton* down_;
    QToolButton* up_;
};

} // namespace veltoria
