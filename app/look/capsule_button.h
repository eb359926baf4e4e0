#pragma once

#include <QColor>
#include <QMargins>
#include <QPushButton>

namespace veltoria {

/// The colours a capsule button draws with; an invalid outline draws none.
struct CapsuleColors {
    QColor label;
    QColor fill;
    QColor outline;
};

/// The call to action: semibold body text, black on signal, ash on unavailable when disabled.
struct VeltoriaPrimaryButtonStyle {
    static CapsuleColors colors(bool enabled);
    static QMargins padding() { return {16, 7, 16, 7}; }
};

/// The quieter action: the surroundings' font, warm white (ash when disabled) on a graphite
/// capsule outlined in unavailable, enabled or not.
struct VeltoriaSecondaryButtonStyle {
    static CapsuleColors colors(bool enabled);
    static QMargins padding() { return {14, 6, 14, 6}; }
};

/// A push button drawn as a capsule in one of the two styles, with its icon (if it has one)
/// before the label. It follows the enabled state of its ancestors, dims to 0.8 opacity while
/// held, and only the capsule takes the press; Return and Enter press it, as Space does.
class CapsuleButton : public QPushButton {
    Q_OBJECT

public:
    enum class Kind { primary, secondary };
    static constexpr qreal pressedOpacity = 0.8;
    /// Space between the icon and the label.
    static constexpr int iconGap = 6;

    CapsuleButton(Kind kind, const QString& text, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    /// A destructive action keeps its style and draws its label in red while enabled.
    bool isDestructive() const { return destructive_; }
    void setDestructive(bool destructive);
    /// The colours for the button's current enabled state.
    CapsuleColors colors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    /// The icon's side, or 0 without an icon.
    int iconSide() const;

    Kind kind_;
    bool destructive_ = false;
};

/// A button in the primary style.
class PrimaryButton : public CapsuleButton {
    Q_OBJECT

public:
    explicit PrimaryButton(const QString& text = {}, QWidget* parent = nullptr)
        : CapsuleButton(Kind::primary, text, parent) {}
};

/// A button in the secondary style.
class SecondaryButton : public CapsuleButton {
    Q_OBJECT

public:
    explicit SecondaryButton(const QString& text = {}, QWidget* parent = nullptr)
        : CapsuleButton(Kind::secondary, text, parent) {}
};

} // namespace veltoria
