#pragma once

#include <QWidget>

class QToolButton;

namespace veltoria {

/// A value stepped up and down by minus and plus buttons within a range, with no text of its
/// own: the stepper beside a caption. A button is disabled at its end of the range. Like a
/// spin box it takes the keyboard focus and its keys: the arrows move one step, Page Up and
/// Page Down ten steps, Home and End go to the ends of the range. `stepped` is emitted only
/// for the user's presses.
class Stepper : public QWidget {
    Q_OBJECT

public:
    /// How many steps Page Up and Page Down move.
    static constexpr int pageSteps = 10;

    Stepper(int low, int high, int step, QWidget* parent = nullptr);

    /// Shows `value` without emitting anything.
    void setValue(int value);
    int value() const { return value_; }
    QToolButton* decreaseButton() const { return down_; }
    QToolButton* increaseButton() const { return up_; }

signals:
    /// The user asked for `value`: the current one moved by some steps, held to the range.
    void stepped(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void press(long long steps);
    void ask(long long value);

    int low_;
    int high_;
    int step_;
    int value_;
    QToolButton* down_;
    QToolButton* up_;
};

} // namespace veltoria
