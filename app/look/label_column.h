#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace veltoria {

/// Keeps the labels of a form's rows at one width, the widest one's, so that the fields beside
/// them start at one place even when the rows stand in different sections. It follows the
/// labels' font changes within the event-loop turn; a label that goes away leaves the column.
class LabelColumn : public QObject {
    Q_OBJECT

public:
    explicit LabelColumn(QObject* parent = nullptr);

    /// Adds a row's label and brings every label to the column's width. Main thread only.
    void add(QWidget* label);
    /// The column's width: the widest natural width among the labels.
    int width() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void align();

    std::vector<QPointer<QWidget>> labels_;
    bool alignQueued_ = false;
};

} // namespace veltoria
