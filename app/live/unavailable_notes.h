#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace veltoria {

class DeviceLink;

/// "Not available": what this board and its firmware cannot measure, in the secondary colour.
/// Main thread only.
class UnavailableNotes : public QWidget {
    Q_OBJECT

public:
    explicit UnavailableNotes(DeviceLink& link, QWidget* parent = nullptr);

    /// Redraws from the link's hardware summary and session; touches only what changed.
    void refresh();

    /// The lines below the title.
    QStringList lines() const;

private:
    DeviceLink& link_;
    QVBoxLayout* column_;
    std::vector<QLabel*> lines_;
};

} // namespace veltoria
