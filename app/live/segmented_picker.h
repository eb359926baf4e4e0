#pragma once

#include <QAbstractButton>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

namespace veltoria {

/// One segment of a `SegmentedPicker`: its title, on a lighter fill while chosen. Return and
/// Enter choose it, as Space does.
class Segment : public QAbstractButton {
    Q_OBJECT

public:
    explicit Segment(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A row of mutually exclusive choices on one rounded track, the chosen one highlighted: the
/// desktop form of a segmented picker. Main thread only.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedPicker(QWidget* parent = nullptr);

    /// Appends a segment titled `text` that stands for `id`.
    void addSegment(const QString& text, int id);
    /// Shows `id` as chosen without emitting `picked`.
    void setCurrent(int id);
    /// The segment standing for `id`, or null.
    QAbstractButton* segment(int id) const;

signals:
    /// The user chose `id`.
    void picked(int id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
    QButtonGroup* group_;
};

} // namespace veltoria
