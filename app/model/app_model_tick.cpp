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

        // Events reach the monitor (unless paused) and the strike display (always).
        drainEvents();
        noteHits(drainedEvents_);
        idleMonitor();

        drainTelemetry();
        if (sensorsVisible_) {
            publish(clock_, hostTime());
        }

        const std::optional<ConfigSession::Pending> pendingBefore = session_.pending();
        session_.tick(uptime());
        session_.maintainTelemetry(desiredTelemetryRate(), uptime());
        appInstrument_->tick();
        session_.maintainStatus(uptime());
        watchUSB();
        // Requests sent or dropped above change what the views show as busy.
        if (session_.pending() != pendingBefore) {
            raiseSessionRevision();
        }
        firmware_->tick();

        if (sound_->liveApplyDue(soundEditorOpen())) {
            sound_->applyDraft();
        }
    }
    ticking_ = false;
}

void AppModel::drainEvents() {
    const long long dropped = events_.drain(drainedEvents_);
    // What arrives while the monitor is paused is gone for good.
    if (!monitorPaused_ && (!drainedEvents_.empty() || dropped > 0)) {
        modifyMonitor([&](MonitorModel& monitor) { monitor.apply(drainedEvents_, dropped); });
    }
}

void AppModel::idleMonitor() {
    // Only a rate that falls to zero is news; a quiet monitor is not announced every tick.
    const bool counting = !monitor_.recent.empty();
    monitor_.idle(uptime());
    if (counting && monitor_.recent.empty()) {
        announce();
    }
}

void AppModel::drainTelemetry() {
    const std::int64_t dropped = telemetryBuffer_.drain(drainedFrames_);
    if (drainedFrames_.empty() && dropped == 0) {
        return;
    }
    liveTelemetry_.apply(drainedFrames_, dropped);
    if (!sensorsPaused_) {
        publish(telemetry_, liveTelemetry_);
    }
}

std::optional<int> AppModel::desiredTelemetryRate() const {
    // The app instrument plays from the motion stream, also with no view on screen.
    if (appInstrument_->instrumentVisible() || appInstrument_->appMIDIOn()) {
        return instrumentTelemetryRateHz;
    }
    if (sensorsVisible_ && sensorsLive_) {
        return telemetryRateHz_;
    }
    // The hardware page shows the newest frame while it is fresh.
    if (hardwareVisible_) {
        return hardwareTelemetryRateHz;
    }
    return std::nullopt;
}

void AppModel::watchUSB() {
    const double now = uptime();
    if (now - lastUSBScan_ <= usbScanInterval) {
        return;
    }
    lastUSBScan_ = now;
    VeltoriaUSB::Scan scan = VeltoriaUSB::scan(usbRegistry_, usbDevices());
    // An unchanged bus causes no redraw.
    if (scan != usb_) {
        publish(usb_, scan);
    }
    if (deviceChanges_.usbChanged(std::move(scan.signature))) {
        boardChanged();
    }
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
