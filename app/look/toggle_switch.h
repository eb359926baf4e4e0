#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace veltoria {

/// The colours a switch draws with.
struct SwitchColors {
    QColor track;
    QColor knob;
    QColor label;
};

/// An on/off switch with its text beside it: a capsule track filled in the accent colour with
/// the knob at the trailing end when on, a dark track with the knob at the leading end when
/// off, so that its state reads at a glance. A text longer than the width it is given wraps
/// onto more lines, so that a large font never widens the page. It follows the enabled state
/// of its ancestors; disabled, it keeps showing its state, dimmed. Checkable; `toggled` and
/// `clicked` come from the user (and from setChecked, which views avoid with syncChecked).
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    /// Space between the track and the text.
    static constexpr int textGap = 8;

    explicit ToggleSwitch(const QString& text = {}, QWidget* parent = nullptr);

    /// The colours of a switch that is on or off, enabled or not.
    static SwitchColors colors(bool on, bool enabled);
    /// The colours for the switch's current state.
    SwitchColors colors() const { return colors(isChecked(), isEnabled()); }

    /// Where the track lies in the widget: at the leading edge, beside the text's first line,
    /// sized to that line; the track and the text together are centred vertically.
    QRect trackRect() const;

    /// The text on one line.
    QSize sizeHint() const override;
    /// The text wrapped at its widest word.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !text().isEmpty(); }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    /// The whole widget takes the press, text included, as a check box does.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void changeEvent(QEvent* event) override;

private:
    QSize trackSize() const;
    /// The height of a line: the track's or the text's, whichever is taller.
    int lineHeight() const;
    /// Where the text stands in a widget as wide as the switch now, wrapped to that width.
    QRect textRect() const;
};

} // namespace veltoria
