#pragma once

#include "kit/live/sensor_panel_texts.h"

#include <QStringList>
#include <QWidget>

#include <array>

class QLabel;

namespace veltoria {

class DeviceLink;
class TickLabel;

/// "Events": the firmware's tap and calibration totals and the six latest events, newest
/// first. Main thread only.
class EventsPanel : public QWidget {
    Q_OBJECT

public:
    explicit EventsPanel(DeviceLink& link, QWidget* parent = nullptr);

    /// Redraws from the link; touches only the lines that changed.
    void refresh();

    QString totals() const;
    /// The event lines shown, newest first.
    QStringList lines() const;

private:
    DeviceLink& link_;
    QLabel* totals_;
    std::array<TickLabel*, SensorPanelTexts::eventLineCount> lines_{};
};

} // namespace veltoria
