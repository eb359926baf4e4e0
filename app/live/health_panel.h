#pragma once

#include <QWidget>

#include <array>

namespace veltoria {

class DeviceLink;
class TickLabel;

/// "Stream health": nine facts about the sensor stream and the motion sensor, as labels and
/// values in a grid, from the published history and the views' clock. Main thread only.
class HealthPanel : public QWidget {
    Q_OBJECT

public:
    explicit HealthPanel(DeviceLink& link, QWidget* parent = nullptr);

    /// Redraws from the link; touches only the values that changed.
    void refresh();

    /// The value shown in row `index` (0 to 8).
    QString value(std::size_t index) const;

private:
    DeviceLink& link_;
    std::array<TickLabel*, 9> values_{};
};

} // namespace veltoria
