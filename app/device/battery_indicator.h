#pragma once

#include "kit/link/device_status.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace veltoria {

class DeviceLink;
class VeltoriaIcon;

/// The one-line battery gauge of the connected instrument: its battery icon and the charge in
/// percent, amber when low. It takes no space unless the instrument reports a fitted battery,
/// and redraws on the link's changes while on screen.
class BatteryIndicator : public QWidget {
    Q_OBJECT

public:
    /// Below this charge in percent a battery that is not charging counts as low.
    static constexpr int lowPercent = 16;

    explicit BatteryIndicator(DeviceLink& link, QWidget* parent = nullptr);

    /// "85 %", or "battery" without a known charge; then " · charging" while charging.
    static QString text(const DeviceStatus& status);
    /// The charge is known, below `lowPercent` and the battery is not charging.
    static bool isLow(const DeviceStatus& status);

    QLabel* textLabel() const { return text_; }

private:
    void refresh();

    DeviceLink& link_;
    VeltoriaIcon* icon_;
    QLabel* text_;
    std::optional<bool> shownLow_;
};

} // namespace veltoria
