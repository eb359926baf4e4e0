#pragma once

#include "kit/link/device_status.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace veltoria {

class ToggleSwitch;
class DeviceLink;
class VeltoriaIcon;

/// The instrument's two Bluetooth switches with the link state, the reason Bluetooth is off and
/// a fixed note. The switches always show the last reported status: switching one only asks the
/// instrument, and the switch follows once a status report carries the change. Everything is
/// disabled unless the session is ready and the instrument reports a fitted battery.
class BluetoothControls : public QWidget {
    Q_OBJECT

public:
    explicit BluetoothControls(DeviceLink& link, QWidget* parent = nullptr);

    /// The explanation's icon for an off reason: "battery" for no battery, else "wireless".
    static QString offReasonIcon(DeviceStatus::BluetoothOff reason);

    ToggleSwitch* discoverableToggle() const { return discoverable_; }
    ToggleSwitch* bluetoothMIDIToggle() const { return bluetoothMIDI_; }

private:
    QWidget* buildStatusRow();
    QWidget* buildOffReason();
    void refresh();
    void showStatus(const std::optional<DeviceStatus>& status);

    DeviceLink& link_;
    ToggleSwitch* discoverable_;
    ToggleSwitch* bluetoothMIDI_;
    QLabel* reading_;
    QWidget* statusRow_ = nullptr;
    QWidget* linkDot_ = nullptr;
    QLabel* linkText_ = nullptr;
    QWidget* offReason_ = nullptr;
    VeltoriaIcon* offIcon_ = nullptr;
    QLabel* offText_ = nullptr;
    std::optional<DeviceStatus> shownStatus_;
    bool drawn_ = false;
};

} // namespace veltoria
