#include "app/model/app_model.h"

#include <algorithm>

namespace veltoria {

void AppModel::tick() {
    if (ticking_) {
        return;
    }
    ticking_ = true;

    // Events reach the monitor (unless paused) and the strike display (always).
    drainEvents();
    noteHits(drainedEvents_);
    modifyMonitor([this](MonitorModel& monitor) { monitor.idle(uptime()); });

    drainTelemetry();
    if (sensorsVisible_) {
        publish(clock_, hostTime());
    }

    const std::optional<ConfigSession::Pending> pendingBefore = session_.pending();
    session_.tick(uptime());
    session_.maintainTelemetry(desiredTelemetryRate(), uptime());
    // The app instrument's tick (demo feed, snapshot for its page) runs here.
    session_.maintainStatus(uptime());
    watchUSB();
    // Requests sent or dropped above change what the views show as busy.
    if (session_.pending() != pendingBefore) {
        raiseSessionRevision();
    }
    // The firmware install's tick (install state, other boards) runs here.

    if (liveApplyDue()) {
        applyDraft();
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
    if (instrumentVisible_ || appMIDIOn()) {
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
    VeltoriaUSB::Scan scan = VeltoriaUSB::scan(usbRegistry_);
    // An unchanged bus causes no redraw.
    if (scan != usb_) {
        publish(usb_, scan);
    }
    if (deviceChanges_.usbChanged(std::move(scan.signature))) {
        boardChanged();
    }
}

bool AppModel::liveApplyDue() const {
    if (!liveApply()) {
        return false;
    }
    // Presets play live from any screen; the current sound only while its editor page is open.
    const bool editorOpen = std::find(settingsPath_.begin(), settingsPath_.end(),
                                      SettingsPage::mapping) != settingsPath_.end();
    if (editing_.kind == EditTarget::Kind::current && !editorOpen) {
        return false;
    }
    if (!session_.isReady() || session_.pending()) {
        return false;
    }
    if (uptime() - draftChangedAt_ <= liveApplyDelay) {
        return false;
    }
    return !session_.unappliedChanges(draft_).empty();
}

void AppModel::applyDraft() {
    if (session_.apply(draft_, uptime())) {
        raiseSessionRevision();
    }
}

} // namespace veltoria
