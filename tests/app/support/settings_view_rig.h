#pragma once

#include "tests/app/support/app_model_rig.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace veltoria::test {

/// The instrument's setup with Bluetooth MIDI in its firmware, so the Bluetooth actions exist.
inline FakeVeltoInstrument::Setup bluetoothSetup(const DeviceStatus& status = {}) {
    FakeVeltoInstrument::Setup setup;
    setup.variant |= VeltoProtocol::variantBLEMIDI;
    setup.status = status;
    return setup;
}

/// A battery-powered instrument with Bluetooth on and a host streaming.
inline DeviceStatus batteryStatus(int percent = 80) {
    DeviceStatus status;
    status.battery = DeviceStatus::Battery::present;
    status.batteryPercent = percent;
    status.discoverable = true;
    status.bluetoothMIDI = true;
    status.link = DeviceStatus::Link::streaming;
    return status;
}

/// Connects the model to the instrument and waits for its first status report.
inline void connectWithStatus(AppModelRig& rig) {
    rig.startConnected();
    for (int i = 0; i < 90 && !rig.model->link().session().status(); ++i) {
        rig.step();
    }
}

/// The colour a widget draws its text in while enabled (a disabled one dims it).
inline QColor textColor(const QWidget* widget) {
    return widget->palette().color(QPalette::Active, QPalette::WindowText);
}

} // namespace veltoria::test
