#pragma once

#include "kit/sound/mapping_summary.h"

#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;

namespace veltoria {

/// A sound's routing lines drawn as rows of symbol, input, arrow and output, or "Nothing is
/// mapped." when there are none. It keeps the lines it shows and rebuilds its rows only when
/// they change.
class RoutingList : public QWidget {
    Q_OBJECT

public:
    explicit RoutingList(QWidget* parent = nullptr);

    /// Shows `lines`, in order; nothing happens when they are the ones shown. Main thread only.
    void setLines(std::vector<RoutingLine> lines);
    const std::vector<RoutingLine>& lines() const { return lines_; }

private:
    void addRow(int row, const RoutingLine& line);

    std::vector<RoutingLine> lines_;
    QGridLayout* grid_;
    QLabel* empty_;
};

} // namespace veltoria
