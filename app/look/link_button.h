#pragma once

#include <QToolButton>

class QPainter;

namespace veltoria {

/// A small button drawn as its icon (or its disclosure arrow) and label alone, in its
/// foreground colour, such as a back link or a card's "Edit": a soft fill under the pointer and
/// while held, and the focus ring of every control of ours while it has the keyboard focus.
/// Return and Enter press it, as Space does.
class LinkButton : public QToolButton {
    Q_OBJECT

public:
    explicit LinkButton(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintArrow(QPainter& painter, const QRect& area) const;
};

} // namespace veltoria
