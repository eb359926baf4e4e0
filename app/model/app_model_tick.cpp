#include "app/model/app_model.h"

#include <algorithm>

namespace veltoria {

void AppModel::tick() {
    if (ticking_) {
        return;
    }
    ticking_ = true;
    usbDevices_.reset();
    {
        // Whatever the steps change is announced once, when the tick is done.
        const auto held = batch();

        // Events reach the monitor and the strike display, frames the sensor history.
        link_->receive();

        const std::optional<ConfigSession::Pending> pendingBefore = session_.pending();
        session_.tick(uptime());
        session_.maintainTelemetry(desiredTelemetryRate(), uptime());
        appInstrument_->tick();
        session_.maintainStatus(uptime());
        link_->watchUSB();
        // Requests sent or dropped above change what the views show as busy.
        if (session_.pending() != pendingBefore) {
            link_->raiseSessionRevision();
        }
        firmware_->tick();

        if (sound_->liveApplyDue(soundEditorOpen())) {
            sound_->applyDraft();
        }
    }
    ticking_ = false;
}

std::optional<int> AppModel::desiredTelemetryRate() const {
    // The app instrument plays from the motion stream, also with no view on screen.
    if (appInstrument_->instrumentVisible() || appInstrument_->appMIDIOn()) {
        return DeviceLink::instrumentTelemetryRateHz;
    }
    if (link_->sensorsVisible() && link_->sensorsLive()) {
        return link_->telemetryRateHz();
    }
    // The hardware page shows the newest frame while it is fresh.
    if (link_->hardwareVisible()) {
        return DeviceLink::hardwareTelemetryRateHz;
    }
    return std::nullopt;
}

const std::vector<UsbDevice>& AppModel::usbDevices() {
    if (!usbDevices_ || !ticking_) {
        usbDevices_ = usbRegistry_.devices();
    }
    return *usbDevices_;
}

bool AppModel::soundEditorOpen() const {
    return std::find(settingsPath_.begin(), settingsPath_.end(), SettingsPage::mapping) !=
           settingsPath_.end();
}

} // namespace veltoria
