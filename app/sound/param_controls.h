#pragma once

#include "app/look/stepper.h"
#include "kit/link/velto_param.h"
#include "kit/sound/param_format.h"
#include "kit/sound/param_options.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace veltoria {

class DeviceLink;
class SoundEditing;
class ToggleSwitch;

/// The small amber note beside a parameter control: "device: " and the value the instrument
/// confirmed, shown only while that differs from the draft's value and the connected firmware
/// has the parameter.
class AckBadge : public QLabel {
    Q_OBJECT

public:
    using Format = std::function<QString(int)>;

    AckBadge(SoundEditing& sound, const DeviceLink& link, VeltoParam param, Format format,
             QWidget* parent = nullptr);

    /// Reads the draft and the confirmed sound afresh. Main thread only.
    void refresh();
    /// The width of the text on one line, whether or not it is wrapped now, without margins.
    int lineWidth() const;
    /// No width of its own: a long note is squeezed or moved, never widens its row.
    QSize minimumSizeHint() const override;

private:
    SoundEditing& sound_;
    const DeviceLink& link_;
    VeltoParam param_;
    Format format_;
};

/// What the sound editor's parameter controls share: the parameter, the sound editing whose
/// draft they edit (and nothing else), the link whose session confirms it, the badge of the
/// confirmed value and where it stands, and the rule that the whole row is disabled while the
/// connected firmware lacks the parameter. A control keeps no value of its own: `refresh()`
/// redraws it from both without writing back.
class ParamControl : public QWidget {
    Q_OBJECT

public:
    VeltoParam param() const { return param_; }
    /// The caption or title the control shows, empty for a raw row.
    const QString& label() const { return label_; }
    AckBadge* badge() const { return badge_; }

    /// Redraws the value, the badge and the enabled state from the draft and the session. Main
    /// thread only.
    void refresh();

protected:
    ParamControl(SoundEditing& sound, const DeviceLink& link, VeltoParam param, QString label,
                 QWidget* parent);

    /// The draft's value of the parameter.
    int value() const;
    /// Writes `value` into a copy of the draft (clamped, strike directions made even, as the
    /// configuration stores it) and makes that copy the draft.
    void write(int value);
    /// Adds the badge, with `format` for the confirmed value, once the row holds its parts. It
    /// stands right after the row's stretching part (its text), before the controls, while the
    /// row has room for it there, and otherwise on a line of its own under the row: so the
    /// controls keep their place whether it shows or not, and it never widens the row.
    void addBadge(AckBadge::Format format);
    /// Where a badge on the line under the row starts: under the row's text.
    virtual int badgeIndent() const;
    /// Draws the control's own value; the badge and the enabled state are drawn by `refresh`.
    virtual void drawValue(int value) = 0;

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    SoundEditing& sound_;
    const DeviceLink& link_;
    /// The row the control lays its parts out in, left to right.
    QHBoxLayout* row_;

private:
    /// Moves the badge beside the controls or under the row, as the row's width allows.
    void placeBadge();
    /// Whether the row's parts at their natural widths leave room for the badge's text.
    bool badgeFitsBeside() const;

    VeltoParam param_;
    QString label_;
    /// The row, then the badge when it does not fit beside the controls.
    QVBoxLayout* lines_;
    AckBadge* badge_ = nullptr;
    /// The badge's place in the row, while it stands there.
    int badgeSlot_ = 0;
};

/// A number stepped through the parameter's range, captioned with its label and the value as
/// its format shows it ("Note length: 350 ms").
class ParamStepper : public ParamControl {
    Q_OBJECT

public:
    ParamStepper(SoundEditing& sound, const DeviceLink& link, VeltoParam param,
                 const QString& label, int step, ParamFormat format = ParamFormat::plain,
                 QWidget* parent = nullptr);

    QLabel* caption() const { return caption_; }
    Stepper* stepper() const { return stepper_; }

protected:
    void drawValue(int value) override;

private:
    ParamFormat format_;
    QLabel* caption_;
    Stepper* stepper_;
};

/// A picker among named values. A value that names no option selects nothing.
class ParamChoice : public ParamControl {
    Q_OBJECT

public:
    ParamChoice(SoundEditing& sound, const DeviceLink& link, VeltoParam param, const QString& label,
                std::vector<ParamOption> options, QWidget* parent = nullptr);

    QComboBox* picker() const { return picker_; }

protected:
    void drawValue(int value) override;

private:
    std::vector<ParamOption> options_;
    QComboBox* picker_;
};

/// A segmented picker: one button per option, in a row, the option of the draft's value
/// checked. It shows no badge of the confirmed value.
class ParamSegments : public ParamControl {
    Q_OBJECT

public:
    ParamSegments(SoundEditing& sound, const DeviceLink& link, VeltoParam param,
                  const QString& label, std::vector<ParamOption> options,
                  QWidget* parent = nullptr);

    /// The option buttons, in the order of the options.
    const std::vector<QToolButton*>& segments() const { return segments_; }

protected:
    void drawValue(int value) override;

private:
    std::vector<ParamOption> options_;
    std::vector<QToolButton*> segments_;
};

/// An on/off switch for a parameter that holds 1 for on and anything else for off.
class ParamToggle : public ParamControl {
    Q_OBJECT

public:
    ParamToggle(SoundEditing& sound, const DeviceLink& link, VeltoParam param, const QString& label,
                QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return toggle_; }

protected:
    int badgeIndent() const override;
    void drawValue(int value) override;

private:
    ToggleSwitch* toggle_;
};

/// One row of the list of every parameter: its number, key, range and default, a number field
/// and a stepper. Typed values are held to the range, and a value the instrument refuses (an
/// odd strike_directions) is raised by one; text that is not a whole number is dropped. A typed
/// value takes effect on Return or when the field loses the focus; Escape before that drops it.
class RawParamRow : public ParamControl {
    Q_OBJECT

public:
    RawParamRow(SoundEditing& sound, const DeviceLink& link, VeltoParam param,
                QWidget* parent = nullptr);

    QLabel* rangeLabel() const { return range_; }
    QLineEdit* field() const { return field_; }
    Stepper* stepper() const { return stepper_; }

    /// What a typed `value` becomes: held to the parameter's range, then raised by one when the
    /// instrument would refuse it.
    static int rawValue(VeltoParam param, long long value);

protected:
    void drawValue(int value) override;

private:
    void commitField();

    QLabel* range_;
    QLineEdit* field_;
    Stepper* stepper_;
};

} // namespace veltoria
