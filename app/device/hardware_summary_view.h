#pragma once

#include "kit/link/hardware_summary.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QGridLayout;
class QLabel;

namespace veltoria {

class DeviceLink;

/// The hardware summary's label and value lines as a two-column grid: labels in the secondary
/// style, values selectable and wrapping inside their column. It redraws when the link's summary
/// changes.
class HardwareSummaryView : public QWidget {
    Q_OBJECT

public:
    explicit HardwareSummaryView(DeviceLink& link, QWidget* parent = nullptr);

    /// The rows on show.
    const std::vector<HardwareSummary::Row>& rows() const { return rows_; }
    /// The label and value of the row at `index`; both null past the last row.
    std::pair<QLabel*, QLabel*> cells(int index) const;

private:
    void refresh();
    void showRows(const std::vector<HardwareSummary::Row>& rows);

    DeviceLink& link_;
    QGridLayout* grid_;
    std::optional<HardwareSummary> shown_;
    std::vector<HardwareSummary::Row> rows_;
    std::vector<std::pair<QLabel*, QLabel*>> cells_;
};

} // namespace veltoria
