#include "app/model/app_model.h"

namespace veltoria {

namespace {

// The play mode in which tilt chooses the note and a strike plays it.
constexpr int tiltStrikeMode = 3;

} // namespace

bool AppModel::perform(VeltoAction action) {
    if (!session_.perform(action, uptime())) {
        return false;
    }
    raiseSessionRevision();
    return true;
}

void AppModel::setDiscoverable(bool on) {
    perform(on ? VeltoAction::bluetoothDiscoverableOn : VeltoAction::bluetoothDiscoverableOff);
}

void AppModel::setBluetoothMIDI(bool on) {
    perform(on ? VeltoAction::bluetoothMIDIOn : VeltoAction::bluetoothMIDIOff);
}

void AppModel::updateHardware() {
    HardwareInputs inputs;
    if (session_.isReady()) {
        inputs.hello = session_.hello();
    }
    if (const auto last = liveTelemetry_.lastHostTime();
        last && hostTime() - *last < hardwareFrameMaxAge) {
        inputs.frame = liveTelemetry_.latest();
    }
    inputs.usb = usb_.info;
    inputs.micOn = mic_->wanted();
    inputs.status = session_.status();
    if (inputs == hardwareInputs_) {
        return;
    }
    hardwareInputs_ = std::move(inputs);
    const HardwareInputs& in = hardwareInputs_;
    HardwareSummary summary(in.hello, in.frame, in.usb, "USB", in.micOn, HardwareSummary::Extras{},
                            in.status);
    // Most new frames change nothing the summary tells.
    if (summary != hardware_) {
        publish(hardware_, std::move(summary));
    }
}

void AppModel::resetSensors() {
    const auto held = batch();
    liveTelemetry_ = TelemetryModel(liveTelemetry_.window(), liveTelemetry_.maxPoints());
    framesAtPause_ = 0;
    publish(telemetry_, liveTelemetry_);
}

void AppModel::noteHits(const std::vector<MIDIEvent>& events) {
    if (events.empty()) {
        return;
    }
    // Judge by what the instrument plays; before it confirmed anything, by the draft.
    const DeviceConfig& config =
        session_.acknowledged() ? *session_.acknowledged() : sound_->draft();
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
