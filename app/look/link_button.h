#pragma once

#include <QToolButton>

class QPainter;

namespace veltoria {

/// A small button drawn as its icon (or its disclosure arrow) and label alone, in its
/// foreground colour, such as a back link or a card's "Edit": a soft fill under the pointer and
/// while held, and the focus ring of every control of ours while it has the keyboard focus.
/// Return and Enter press it, as Space does. Its label may be shortened to the button's width.
class LinkButton : public QToolButton {
    Q_OBJECT

public:
    explicit LinkButton(const QString& text = {}, QWidget* parent = nullptr);

    /// Whether the label, when the button is narrower than it, ends in an ellipsis where it is
    /// cut, the whole label then being the button's tip; the button then asks for no more than
    /// its icon and an ellipsis as its least width, whatever its label, and its width follows
    /// its layout's between that and its size hint. Off unless set.
    void setElidesText(bool elides);
    /// The label as drawn at the button's width: whole, or shortened when it elides.
    QString shownText() const;
    /// The tip shown over the button: the whole label while it is shortened, else the
    /// button's own tool tip.
    QString tip() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintArrow(QPainter& painter, const QRect& area) const;
    // The icon's (or arrow's) size; empty without one.
    QSize iconArea() const;
    // The width the icon (or arrow) takes with the gap after it; 0 without one.
    int iconWidth() const;
    // The label's width as the size hint counts it.
    int labelWidth() const;
    // The room round the icon and label that the button's size hint leaves, whatever the label.
    int padding() const;

    bool elides_ = false;
};

} // namespace veltoria
