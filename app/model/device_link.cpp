#include "app/model/device_link.h"

#include "kit/platform/usb_watch.h"

#include <algorithm>
#include <utility>

namespace veltoria {

namespace {

using Endpoints = std::vector<MIDIEndpointInfo>;

// The play mode in which tilt chooses the note and a strike plays it.
constexpr int tiltStrikeMode = 3;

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

DeviceLink::DeviceLink(FeatureLink link, Neighbours neighbours, QObject* parent)
    : Feature(std::move(link), parent), neighbours_(std::move(neighbours)),
      backend_(std::move(neighbours_.midiBackend)) {
    // The summary follows its inputs before anything is announced, so views read it current.
    this->link().announcements.beforeRelease([this] { updateHardware(); });
}

DeviceLink::~DeviceLink() = default;

void DeviceLink::openClient(TelemetryBuffer::Listener frames) {
    if (!backend_) {
        return; // nothing to open: the link runs without MIDI, like after a failed creation
    }
    auto created = MIDIClient::create(clientName, events_, telemetryBuffer_, *backend_,
                                      neighbours_.clock, neighbours_.mainThread);
    if (!created.ok()) {
        midiError_ = created.error();
        return;
    }
    client_ = std::move(*created);
    // The client is owned here and drops its posted calls once destroyed, so `this` stays valid
    // for every callback that reaches us.
    client_->onSetupChanged = [this] { refreshEndpoints(); };
    client_->onConfigMessage = [this](const std::vector<std::uint8_t>& bytes, double) {
        configMessage(bytes);
    };
    client_->onInputStopped = [this](const std::string& failure) { inputStopped(failure); };
    telemetryBuffer_.setListener(std::move(frames));
}

void DeviceLink::closeClient() {
    client_.reset();
    telemetryBuffer_.setListener({});
}

double DeviceLink::hostTime() const {
    return client_ ? client_->now() : neighbours_.clock.now();
}

bool DeviceLink::send(std::span<const std::uint8_t> bytes) {
    if (!client_ || !configDestinationID_) {
        return false;
    }
    return client_->send(bytes, *configDestinationID_);
}

// ---- Published properties ----------------------------------------------------------------

void DeviceLink::setMonitorSourceID(std::optional<std::int32_t> id) {
    const Announcements::Batch held(link().announcements);
    publish(monitorSourceID_, id);
    applyMonitorSource();
}

void DeviceLink::setConfigSourceID(std::optional<std::int32_t> id) {
    const Announcements::Batch held(link().announcements);
    if (id != configSourceID_) {
        // Still on the old ports, so that the requests to stop streaming reach the instrument.
        disconnectConfig();
    }
    publish(configSourceID_, id);
}

void DeviceLink::setConfigDestinationID(std::optional<std::int32_t> id) {
    const Announcements::Batch held(link().announcements);
    if (id != configDestinationID_) {
        // Still on the old ports, so that the requests to stop streaming reach the instrument.
        disconnectConfig();
    }
    publish(configDestinationID_, id);
}

void DeviceLink::modifyMonitor(const std::function<void(MonitorModel&)>& change) {
    change(monitor_);
    announce();
}

void DeviceLink::setMonitorPaused(bool paused) {
    publish(monitorPaused_, paused);
}

void DeviceLink::setMonitorChannel(int channel) {
    publish(monitorChannel_, channel);
}

void DeviceLink::setSensorsVisible(bool visible) {
    publish(sensorsVisible_, visible);
}

void DeviceLink::setSensorsLive(bool live) {
    publish(sensorsLive_, live);
}

void DeviceLink::setSensorsPaused(bool paused) {
    const Announcements::Batch held(link().announcements);
    if (paused) {
        // The published history stays frozen; the tick stops copying into it.
        framesAtPause_ = liveTelemetry_.framesReceived();
    } else {
        publish(telemetry_, liveTelemetry_);
    }
    publish(sensorsPaused_, paused);
}

void DeviceLink::setTelemetryRateHz(int rate) {
    publish(telemetryRateHz_, rate);
}

void DeviceLink::setHardwareVisible(bool visible) {
    publish(hardwareVisible_, visible);
}

void DeviceLink::raiseSessionRevision() {
    publish(sessionRevision_, sessionRevision_ + 1);
}

// ---- Endpoints and connection ------------------------------------------------------------

void DeviceLink::refreshEndpoints() {
    if (!client_) {
        return;
    }
    // Both lists and the choices that follow from them are announced together.
    const Announcements::Batch held(link().announcements);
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
    if (neighbours_.mayConnectAutomatically() && veltoDetected() &&
        session().phase().kind == ConfigSession::Phase::Kind::disconnected) {
        connectToDetected();
    }
}

void DeviceLink::listEndpoints() {
    std::vector<MIDIEndpointInfo> sources = client_->sources();
    // The application's own virtual source would pass for a source to listen to.
    if (const auto own = neighbours_.ownSourceID()) {
        std::erase_if(sources, [&](const MIDIEndpointInfo& e) { return e.id == *own; });
    }
    publish(sources_, std::move(sources));
    publish(destinations_, client_->destinations());
}

void DeviceLink::disconnectIfDestinationGone() {
    if (!configDestinationID_ ||
        session().phase().kind == ConfigSession::Phase::Kind::disconnected) {
        return;
    }
    const MIDIEndpointInfo* destination = find(destinations_, *configDestinationID_);
    if (destination != nullptr && !destination->isOffline) {
        return;
    }
    // The chosen ids stay, so the same ports reconnect when they come back.
    session().disconnect(uptime());
    raiseSessionRevision();
}

bool DeviceLink::veltoDetected() const {
    return firstSettingsPort(sources_, true) && firstSettingsPort(destinations_, true);
}

std::optional<MIDIEndpointInfo> DeviceLink::instrumentSource(bool online) const {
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

std::optional<MIDIEndpointInfo> DeviceLink::source(std::optional<std::int32_t> id) const {
    if (!id) {
        return std::nullopt;
    }
    const MIDIEndpointInfo* found = find(sources_, *id);
    return found ? std::optional<MIDIEndpointInfo>(*found) : std::nullopt;
}

bool DeviceLink::destinationLooksLikeVelto() const {
    if (!configDestinationID_) {
        return false;
    }
    const MIDIEndpointInfo* found = find(destinations_, *configDestinationID_);
    return found != nullptr && found->isVelto();
}

void DeviceLink::connectToDetected() {
    const Announcements::Batch held(link().announcements);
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

void DeviceLink::connectConfig() {
    if (!client_ || !configSourceID_ || !configDestinationID_) {
        return;
    }
    const Announcements::Batch held(link().announcements);
    // A refused input is not fatal: the handshake then times out with the session's own text.
    client_->setConfigSource(*configSourceID_);
    neighbours_.restarting();
    resetSensors();
    session().connect(uptime());
    raiseSessionRevision();
}

void DeviceLink::disconnectConfig() {
    if (session().phase().kind == ConfigSession::Phase::Kind::disconnected) {
        return;
    }
    const Announcements::Batch held(link().announcements);
    neighbours_.disconnecting();
    session().maintainTelemetry(std::nullopt, uptime());
    session().disconnect(uptime());
    raiseSessionRevision();
}

void DeviceLink::applyMonitorSource() {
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

void DeviceLink::inputStopped(const std::string& failure) {
    const Announcements::Batch held(link().announcements);
    publish(midiError_, failure);
    refreshEndpoints();
}

void DeviceLink::configMessage(const std::vector<std::uint8_t>& bytes) {
    const Announcements::Batch held(link().announcements);
    const bool wasReady = session().isReady();
    const std::optional<DeviceConfig> before = session().acknowledged();
    session().receive(bytes, uptime());

    if (const auto& hello = session().hello();
        hello && deviceChanges_.helloChanged(hello->bootID)) {
        // The instrument restarted: what it streamed and its sensor history are gone.
        neighbours_.restarting();
        resetSensors();
    }

    if (const auto& after = session().acknowledged(); after && !(before && *before == *after)) {
        neighbours_.acknowledged(before, *after, wasReady);
    }
    raiseSessionRevision();
}

void DeviceLink::boardChanged() {
    const Announcements::Batch held(link().announcements);
    neighbours_.restarting();
    resetSensors();
    deviceChanges_.forgetBoot(); // the next hello is a first one, not a restart
    if (session().phase().kind != ConfigSession::Phase::Kind::disconnected) {
        session().disconnect(uptime());
        raiseSessionRevision();
    }
    if (neighbours_.mayConnectAutomatically() && veltoDetected()) {
        connectToDetected();
    }
}

// ---- Device actions and sensor state -----------------------------------------------------

bool DeviceLink::perform(VeltoAction action) {
    if (!session().perform(action, uptime())) {
        return false;
    }
    raiseSessionRevision();
    return true;
}

void DeviceLink::setDiscoverable(bool on) {
    perform(on ? VeltoAction::bluetoothDiscoverableOn : VeltoAction::bluetoothDiscoverableOff);
}

void DeviceLink::setBluetoothMIDI(bool on) {
    perform(on ? VeltoAction::bluetoothMIDIOn : VeltoAction::bluetoothMIDIOff);
}

void DeviceLink::updateHardware() {
    HardwareInputs inputs;
    if (session().isReady()) {
        inputs.hello = session().hello();
    }
    if (const auto last = liveTelemetry_.lastHostTime();
        last && hostTime() - *last < hardwareFrameMaxAge) {
        inputs.frame = liveTelemetry_.latest();
    }
    inputs.usb = usb_.info;
    inputs.micOn = neighbours_.micOn();
    inputs.status = session().status();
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

void DeviceLink::resetSensors() {
    const Announcements::Batch held(link().announcements);
    liveTelemetry_ = TelemetryModel(liveTelemetry_.window(), liveTelemetry_.maxPoints());
    framesAtPause_ = 0;
    publish(telemetry_, liveTelemetry_);
}

// ---- Tick steps --------------------------------------------------------------------------

void DeviceLink::receive() {
    // Events reach the monitor (unless paused) and the strike display (always).
    drainEvents();
    noteHits(drainedEvents_);
    idleMonitor();

    drainTelemetry();
    if (sensorsVisible_) {
        advanceClock();
    }
}

void DeviceLink::drainEvents() {
    const long long dropped = events_.drain(drainedEvents_);
    // What arrives while the monitor is paused is gone for good.
    if (!monitorPaused_ && (!drainedEvents_.empty() || dropped > 0)) {
        modifyMonitor([&](MonitorModel& monitor) { monitor.apply(drainedEvents_, dropped); });
    }
}

void DeviceLink::noteHits(const std::vector<MIDIEvent>& events) {
    if (events.empty()) {
        return;
    }
    // Judge by what the instrument plays; before it confirmed anything, by the draft.
    const DeviceConfig& config =
        session().acknowledged() ? *session().acknowledged() : neighbours_.draft();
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

void DeviceLink::idleMonitor() {
    // Only a rate that falls to zero is news; a quiet monitor is not announced every tick.
    const bool counting = !monitor_.recent.empty();
    monitor_.idle(uptime());
    if (counting && monitor_.recent.empty()) {
        announce();
    }
}

void DeviceLink::drainTelemetry() {
    const std::int64_t dropped = telemetryBuffer_.drain(drainedFrames_);
    if (drainedFrames_.empty() && dropped == 0) {
        return;
    }
    liveTelemetry_.apply(drainedFrames_, dropped);
    if (!sensorsPaused_) {
        publish(telemetry_, liveTelemetry_);
    }
}

void DeviceLink::advanceClock() {
    clock_ = hostTime();
    // The live views draw against the clock only what came with a time: the sensor history and
    // the last strike. Without either a new clock changes nothing they show.
    if (telemetry_.lastHostTime() || lastHit_) {
        announce();
    }
}

void DeviceLink::watchUSB() {
    const double now = uptime();
    const double sinceScan = now - lastUSBScan_;
    const bool mayHaveChanged = !neighbours_.usbWatched || usbChangedSinceScan_ ||
                                sinceScan >= UsbWatch::missedChangeInterval;
    if (sinceScan <= usbScanInterval || !mayHaveChanged) {
        return;
    }
    lastUSBScan_ = now;
    usbChangedSinceScan_ = false;
    VeltoriaUSB::Scan scan = VeltoriaUSB::scan(neighbours_.usbRegistry, neighbours_.usbDevices());
    // An unchanged bus causes no redraw.
    if (scan != usb_) {
        publish(usb_, scan);
    }
    if (deviceChanges_.usbChanged(std::move(scan.signature))) {
        boardChanged();
    }
}

} // namespace veltoria
