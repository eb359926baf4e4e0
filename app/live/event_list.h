#pragma once

#include "kit/link/monitor_model.h"

#include <QListView>
#include <QSize>

#include <cstdint>

namespace veltoria {

class MonitorHistoryModel;

/// The monitor's log, newest message at the top: each row the time since the oldest logged
/// message and the message's one-line summary. It reads the log in place and never copies it;
/// the monitor must outlive the list. Main thread only.
class EventList : public QListView {
    Q_OBJECT

public:
    explicit EventList(const MonitorModel& monitor, QWidget* parent = nullptr);

    /// Follows the log; redraws only when it changed.
    void refresh();

    /// No taller than the least the list shows: a page gives it the height its other content
    /// leaves, and scrolls only when even that is too little.
    QSize sizeHint() const override;

    /// The two texts of the row at `row` (0 is the newest): its time and its summary.
    QString timeText(int row) const;
    QString summaryText(int row) const;

private:
    const MonitorModel& monitor_;
    MonitorHistoryModel* model_;
    // What the rows last showed: the log's length and its oldest and newest ids.
    struct Shown {
        std::size_t size = 0;
        std::uint64_t oldest = 0;
        std::uint64_t newest = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;
};

} // namespace veltoria
