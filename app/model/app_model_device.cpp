#include "app/model/app_model.h"

namespace veltoria {

namespace {

// The play mode in which tilt chooses the note and a strike plays it.
constexpr int tiltStrikeMode = 3;

} // namespace

void AppModel::setDiscoverable(bool on) {
    const VeltoAction action =
        on ? VeltoAction::bluetoothDiscoverableOn : VeltoAction::bluetoothDiscoverableOff;
    if (session_.perform(action, uptime())) {
        raiseSessionRevision();
    }
}

void AppModel::setBluetoothMIDI(bool on) {
    const VeltoAction action = on ? VeltoAction::bluetoothMIDIOn : VeltoAction::bluetoothMIDIOff;
    if (session_.perform(action, uptime())) {
        raiseSessionRevision();
    }
}

HardwareSummary AppModel::hardware() const {
    std::optional<TelemetryFrame> frame;
    if (const auto last = liveTelemetry_.lastHostTime();
        last && hostTime() - *last < hardwareFrameMaxAge) {
        frame = liveTelemetry_.latest();
    }
    const std::optional<VeltoReply::Hello> hello =
        session_.isReady() ? session_.hello() : std::nullopt;
    return HardwareSummary(hello, frame, usb_.info, "USB", micWanted(), HardwareSummary::Extras{},
                           session_.status());
}

void AppModel::resetSensors() {
    liveTelemetry_ = TelemetryModel(liveTelemetry_.window(), liveTelemetry_.maxPoints());
    publish(telemetry_, liveTelemetry_);
    framesAtPause_ = 0;
}

void AppModel::noteHits(const std::vector<MIDIEvent>& events) {
    if (events.empty()) {
        return;
    }
    // Judge by what the instrument plays; before it confirmed anything, by the draft.
    const DeviceConfig& config = session_.acknowledged() ? *session_.acknowledged() : draft_;
    const bool tiltStrike = config[VeltoParam::mode] == tiltStrikeMode;

    std::optional<Hit> hit;
    for (const MIDIEvent& event : events) {
        const auto* noteOn = event.message.as<MIDIMessage::NoteOn>();
        if (noteOn == nullptr || noteOn->velocity == 0) {
            continue; // a note-on with velocity 0 is a note-off
        }
        if (tiltStrike) {
            // Every strike plays the tilt-chosen note on the sound's own channel.
            if (noteOn->channel == config[VeltoParam::channel]) {
                hit = Hit{std::nullopt, noteOn->note, noteOn->velocity, event.hostTime};
            }
            continue;
        }
        if (config[VeltoParam::percussionEnabled] == 1 &&
            noteOn->channel == config[VeltoParam::percussionChannel]) {
            const auto direction =
                StrikeDirections::matching(noteOn->channel, noteOn->note, config);
            hit = Hit{direction, noteOn->note, noteOn->velocity, event.hostTime};
        }
    }
    // The last qualifying note-on of the batch wins.
    if (hit) {
        publish(lastHit_, hit);
    }
}

} // namespace veltoria
