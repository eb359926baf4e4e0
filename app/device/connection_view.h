#pragma once

#include "app/look/grouped_form.h"

#include <QString>

#include <optional>

class QPushButton;

namespace veltoria {

class ToggleSwitch;
class AppModel;
class DeviceLink;
class BluetoothControls;
class EndpointPicker;
class FailureNote;
class IconLabel;

/// The Settings page "Connection": automatic connection, connecting by hand with the session's
/// status, the Bluetooth controls and pairing, and the choice of the monitor's port-1 source and
/// of the port-2 source and destination the settings travel over. It owns no state: every
/// control shows the link or the model's automatic-connection setting, and every action is one
/// of their operations. Its window title is the
/// page's title.
class ConnectionView : public GroupedForm {
    Q_OBJECT

public:
    explicit ConnectionView(AppModel& model, QWidget* parent = nullptr);

    /// Why the pickers offer nothing but "None", when they do: MIDI itself is unavailable
    /// (with the failure's text), or the system lists no MIDI port at all. None while there are
    /// ports to choose.
    static std::optional<QString> emptyPortsReason(const DeviceLink& link);

    ToggleSwitch* autoConnectToggle() const { return autoConnect_; }
    QPushButton* connectButton() const { return connect_; }
    QPushButton* disconnectButton() const { return disconnect_; }
    BluetoothControls* bluetoothControls() const { return bluetooth_; }
    EndpointPicker* monitorPicker() const { return monitorPicker_; }
    EndpointPicker* sourcePicker() const { return sourcePicker_; }
    EndpointPicker* destinationPicker() const { return destinationPicker_; }
    IconLabel* destinationWarning() const { return warning_; }
    /// Why the pickers are empty while MIDI works: the system lists no port.
    IconLabel* emptyPortsNote() const { return emptyPorts_; }
    /// Why the pickers are empty while MIDI is unavailable, with the failure's text.
    FailureNote* midiFailureNote() const { return midiFailure_; }

private:
    void buildConnection();
    void buildBluetooth();
    void buildPorts();
    void refresh();
    void refreshEmptyPorts();

    AppModel& model_;
    DeviceLink& link_;
    ToggleSwitch* autoConnect_ = nullptr;
    QPushButton* connect_ = nullptr;
    QPushButton* disconnect_ = nullptr;
    BluetoothControls* bluetooth_ = nullptr;
    EndpointPicker* monitorPicker_ = nullptr;
    EndpointPicker* sourcePicker_ = nullptr;
    EndpointPicker* destinationPicker_ = nullptr;
    IconLabel* warning_ = nullptr;
    IconLabel* emptyPorts_ = nullptr;
    FailureNote* midiFailure_ = nullptr;
};

} // namespace veltoria
