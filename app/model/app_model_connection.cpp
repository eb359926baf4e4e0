#include "app/model/app_model.h"

#include <algorithm>

namespace veltoria {

namespace {

using Endpoints = std::vector<MIDIEndpointInfo>;

// The instrument's port 2, which carries the configuration and the sensor stream.
bool isSettingsPort(const MIDIEndpointInfo& e) {
    return e.isVelto() && e.portIndex == 1;
}

const MIDIEndpointInfo* find(const Endpoints& list, std::int32_t id) {
    const auto found =
        std::find_if(list.begin(), list.end(), [id](const auto& e) { return e.id == id; });
    return found == list.end() ? nullptr : &*found;
}

std::optional<std::int32_t> firstSettingsPort(const Endpoints& list, bool online) {
    for (const MIDIEndpointInfo& e : list) {
        if (isSettingsPort(e) && !(online && e.isOffline)) {
            return e.id;
        }
    }
    return std::nullopt;
}

} // namespace

void AppModel::refreshEndpoints() {
    if (!client_) {
        return;
    }
    // Both lists and the choices that follow from them are announced together.
    const auto held = batch();
    listEndpoints();

    // Default choices while nothing is chosen; offline ports count, so the pickers show them.
    if (!monitorSourceID_) {
        if (const auto instrument = instrumentSource(false)) {
            setMonitorSourceID(instrument->id);
        }
    }
    if (!configSourceID_) {
        if (const auto id = firstSettingsPort(sources_, false)) {
            setConfigSourceID(id);
        }
    }
    if (!configDestinationID_) {
        if (const auto id = firstSettingsPort(destinations_, false)) {
            setConfigDestinationID(id);
        }
    }

    disconnectIfDestinationGone();
    applyMonitorSource();
    if (configSourceID_) {
        const bool listed = find(sources_, *configSourceID_) != nullptr;
        client_->setConfigSource(listed ? configSourceID_ : std::nullopt);
    }

    // A failed session waits for the user, a board change or a changed port.
    if (mayConnectAutomatically() && veltoDetected() &&
        session_.phase().kind == ConfigSession::Phase::Kind::disconnected) {
        connectToDetected();
    }
}

void AppModel::listEndpoints() {
    std::vector<MIDIEndpointInfo> sources = client_->sources();
    // The application's own virtual source would pass for a source to listen to.
    if (const auto own = appInstrument_->appMIDISourceID()) {
        std::erase_if(sources, [&](const MIDIEndpointInfo& e) { return e.id == *own; });
    }
    publish(sources_, std::move(sources));
    publish(destinations_, client_->destinations());
}

void AppModel::disconnectIfDestinationGone() {
    if (!configDestinationID_ ||
        session_.phase().kind == ConfigSession::Phase::Kind::disconnected) {
        return;
    }
    const MIDIEndpointInfo* destination = find(destinations_, *configDestinationID_);
    if (destination != nullptr && !destination->isOffline) {
        return;
    }
    // The chosen ids stay, so the same ports reconnect when they come back.
    session_.disconnect(uptime());
    raiseSessionRevision();
}

bool AppModel::mayConnectAutomatically() const {
    return autoConnect() || firmware_->waitsForBoard();
}

bool AppModel::veltoDetected() const {
    return firstSettingsPort(sources_, true) && firstSettingsPort(destinations_, true);
}

std::optional<MIDIEndpointInfo> AppModel::instrumentSource(bool online) const {
    std::optional<MIDIEndpointInfo> first;
    for (const MIDIEndpointInfo& e : sources_) {
        if (!e.isVelto() || e.portIndex != 0 || (online && e.isOffline)) {
            continue;
        }
        // A wired port plays with less latency than a Bluetooth one.
        if (!e.isBluetooth) {
            return e;
        }
        if (!first) {
            first = e;
        }
    }
    return first;
}

std::optional<MIDIEndpointInfo> AppModel::source(std::optional<std::int32_t> id) const {
    if (!id) {
        return std::nullopt;
    }
    const MIDIEndpointInfo* found = find(sources_, *id);
    return found ? std::optional<MIDIEndpointInfo>(*found) : std::nullopt;
}

bool AppModel::destinationLooksLikeVelto() const {
    if (!configDestinationID_) {
        return false;
    }
    const MIDIEndpointInfo* found = find(destinations_, *configDestinationID_);
    return found != nullptr && found->isVelto();
}

void AppModel::connectToDetected() {
    const auto held = batch();
    if (const auto id = firstSettingsPort(sources_, true)) {
        setConfigSourceID(id);
    }
    if (const auto id = firstSettingsPort(destinations_, true)) {
        setConfigDestinationID(id);
    }
    if (const auto instrument = instrumentSource(true)) {
        setMonitorSourceID(instrument->id);
    }
    connectConfig();
}

void AppModel::connectConfig() {
    if (!client_ || !configSourceID_ || !configDestinationID_) {
        return;
    }
    const auto held = batch();
    // A refused input is not fatal: the handshake then times out with the session's own text.
    client_->setConfigSource(*configSourceID_);
    mic_->stopCapture();
    resetSensors();
    session_.connect(uptime());
    raiseSessionRevision();
}

void AppModel::disconnectConfig() {
    if (session_.phase().kind == ConfigSession::Phase::Kind::disconnected) {
        return;
    }
    const auto held = batch();
    // A running microphone test is switched off first, while the instrument can still be asked
    // to stop sending.
    if (mic_->wanted()) {
        mic_->setTest(false);
    }
    session_.maintainTelemetry(std::nullopt, uptime());
    session_.disconnect(uptime());
    raiseSessionRevision();
}

void AppModel::applyMonitorSource() {
    if (!client_) {
        return;
    }
    // A source that is no longer listed only disconnects the monitor input.
    std::optional<std::int32_t> id;
    if (monitorSourceID_ && find(sources_, *monitorSourceID_) != nullptr) {
        id = monitorSourceID_;
    }
    if (!client_->setMonitorSource(id) && id) {
        publish(midiError_, std::string(monitorSourceFailure));
    } else if (midiError_ == monitorSourceFailure) {
        // Only this text goes: listening works again. A failed client creation stays reported.
        publish(midiError_, std::nullopt);
    }
}

void AppModel::inputStopped(const std::string& failure) {
    const auto held = batch();
    publish(midiError_, failure);
    refreshEndpoints();
}

void AppModel::configMessage(const std::vector<std::uint8_t>& bytes) {
    const auto held = batch();
    const bool wasReady = session_.isReady();
    const std::optional<DeviceConfig> before = session_.acknowledged();
    session_.receive(bytes, uptime());

    if (const auto& hello = session_.hello(); hello && deviceChanges_.helloChanged(hello->bootID)) {
        // The instrument restarted: its microphone stream and its sensor history are gone.
        mic_->stopCapture();
        resetSensors();
    }

    if (const auto& after = session_.acknowledged(); after && !(before && *before == *after)) {
        // In a ready session the draft follows only while it holds no unsent edits.
        const DeviceConfig& previous = before ? *before : *after;
        if (!wasReady || sound_->draft() == previous) {
            sound_->setDraft(*after);
        }
    }
    raiseSessionRevision();
}

void AppModel::boardChanged() {
    const auto held = batch();
    mic_->stopCapture();
    resetSensors();
    deviceChanges_.forgetBoot(); // the next hello is a first one, not a restart
    if (session_.phase().kind != ConfigSession::Phase::Kind::disconnected) {
        session_.disconnect(uptime());
        raiseSessionRevision();
    }
    if (mayConnectAutomatically() && veltoDetected()) {
        connectToDetected();
    }
}

} // namespace veltoria
