#pragma once

#include <QToolButton>

namespace veltoria {

/// One segment of a segmented picker: a rounded button, the chosen one filled with the accent
/// colour, the others graphite outlined in unavailable. Checkable; it stretches across its
/// share of the row. Return and Enter press it, as Space does.
class SegmentButton : public QToolButton {
    Q_OBJECT

public:
    explicit SegmentButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr qreal cornerRadius = 6;

    // The segment's face, a point in from the widget's edge.
    QRectF area() const;
};

} // namespace veltoria
