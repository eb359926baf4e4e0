#include "tests/support/loopback_midi_backend.h"

#include <utility>

namespace veltoria::test {
namespace {

// Slot in `connected_` for a port: monitor is 0, any other port is 1.
std::size_t index(MidiInputPort port) {
    return port == MidiInputPort::monitor ? 0 : 1;
}

// Searches every device's entities, sources or destinations as `sources` picks, and returns the
// first port with that id. The pointer is into `devices_` and is only good while the caller holds
// the mutex and no device changes.
const LoopbackPort* find(const std::map<int, LoopbackDevice>& devices, std::int32_t uniqueID,
                         bool sources) {
    for (const auto& [handle, device] : devices) {
        for (const LoopbackEntity& entity : device.entities) {
            for (const LoopbackPort& port : sources ? entity.sources : entity.destinations) {
                if (port.uniqueID == uniqueID) {
                    return &port;
                }
            }
        }
    }
    return nullptr;
}

} // namespace

/// A virtual source that records what it plays in its backend.
class LoopbackMidiBackend::VirtualSource final : public MidiVirtualSource {
public:
    // Holds the backend by reference, so the backend must outlive every virtual source it creates.
    VirtualSource(LoopbackMidiBackend& backend, std::int32_t id) : backend_(backend), id_(id) {}
    // Destroying the source is what removes its record from `virtualSources()`.
    ~VirtualSource() override { backend_.removeVirtualSource(id_); }
    VirtualSource(const VirtualSource&) = delete;
    VirtualSource& operator=(const VirtualSource&) = delete;

    std::int32_t uniqueID() const override { return id_; }
    bool send(std::uint32_t word) override { return backend_.play(id_, word); }

private:
    LoopbackMidiBackend& backend_;
    const std::int32_t id_;
};

// Builds two entities, each with one source and one destination sharing a name. For example, name
// "Pad" with firstID 10 gives sources 10 and 11 and destinations 12 and 13, named "Pad Port 1" and
// "Pad Port 2".
LoopbackDevice LoopbackDevice::twoPort(std::string name, std::int32_t firstID,
                                       std::optional<std::string> driverOwner) {
    LoopbackDevice device;
    // Copied rather than moved, because `name` is still needed to build the port names below.
    device.name = name;
    device.driverOwner = std::move(driverOwner);
    for (std::int32_t port = 0; port < 2; ++port) {
        const std::string portName = name + " Port " + std::to_string(port + 1);
        device.entities.push_back({{{firstID + port, portName}}, {{firstID + 2 + port, portName}}});
    }
    return device;
}

LoopbackMidiBackend::~LoopbackMidiBackend() {
    close();
}

std::optional<MidiFailure> LoopbackMidiBackend::open(const std::string& name, Handlers handlers) {
    std::lock_guard delivery(delivery_);
    std::lock_guard lock(mutex_);
    // A scripted open failure leaves the previous open state, name and handlers untouched.
    if (openFailure_) {
        return openFailure_;
    }
    open_ = true;
    // Reopening clears an earlier `failInput`, so delivery resumes.
    inputFailed_ = false;
    name_ = name;
    handlers_ = std::move(handlers);
    return std::nullopt;
}

// Dropping the handlers and both connections means nothing injected after this reaches the
// application. Encoder state for the old sources is kept.
void LoopbackMidiBackend::close() {
    std::lock_guard delivery(delivery_);
    std::lock_guard lock(mutex_);
    open_ = false;
    name_.clear();
    handlers_ = {};
    connected_[0].reset();
    connected_[1].reset();
}

std::vector<MidiEndpointRecord> LoopbackMidiBackend::list(bool sources) const {
    std::lock_guard lock(mutex_);
    std::vector<MidiEndpointRecord> records;
    for (const auto& [handle, device] : devices_) {
        // Restarts at 0 for each device and runs on across its entities, so the two sources of a
        // `twoPort` device get indices 0 and 1.
        int running = 0; // position among the device's endpoints, through its entities in order
        for (const LoopbackEntity& entity : device.entities) {
            for (const LoopbackPort& port : sources ? entity.sources : entity.destinations) {
                MidiEndpointRecord record;
                record.uniqueID = port.uniqueID;
                record.displayName = port.displayName;
                record.name = port.name;
                record.offline = port.offline;
                // Standalone devices are reported with no device name, driver owner or port index.
                if (!device.standalone) {
                    record.deviceName = device.name;
                    record.driverOwner = device.driverOwner;
                    record.portIndex = running;
                }
                ++running;
                records.push_back(std::move(record));
            }
        }
    }
    return records;
}

std::vector<MidiEndpointRecord> LoopbackMidiBackend::sources() {
    return list(true);
}

std::vector<MidiEndpointRecord> LoopbackMidiBackend::destinations() {
    return list(false);
}

bool LoopbackMidiBackend::connect(MidiInputPort port, std::optional<std::int32_t> source) {
    std::lock_guard lock(mutex_);
    std::optional<std::int32_t>& connected = connected_[index(port)];
    // Reconnecting the same source keeps its partly fed encoder. A different source first releases
    // the old one.
    if (source && connected == source) {
        return true; // the connection stands: nothing to do
    }
    if (const std::optional<std::int32_t> previous = std::exchange(connected, std::nullopt)) {
        // Drops the old source's partial input unless the other port still listens to it.
        closeIfUnheard(*previous);
    }
    // An empty source only disconnects, and that succeeds even while closed.
    if (!source) {
        return true;
    }
    // By now the previous connection is already gone, so a failed connect leaves the port
    // unconnected.
    if (!open_ || find(devices_, *source, true) == nullptr) {
        return false;
    }
    connected = source;
    return true;
}

bool LoopbackMidiBackend::sendSysEx(std::int32_t destination, std::span<const std::uint8_t> bytes) {
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        const LoopbackPort* port = find(devices_, destination, false);
        // Empty messages and unknown destinations are refused, so nothing is recorded for them.
        if (!open_ || failSends_ || port == nullptr || bytes.empty()) {
            return false;
        }
        sent_.push_back({destination, {bytes.begin(), bytes.end()}});
        // An offline destination still records and accepts the message, but its responder stays
        // quiet.
        if (const auto found = responders_.find(destination);
            found != responders_.end() && !port->offline) {
            responder = found->second;
        }
    }
    // Called outside the mutex, so a responder may inject its answer straight back through
    // `injectBytes`.
    if (responder) {
        responder(bytes);
    }
    return true;
}

Result<std::unique_ptr<MidiVirtualSource>>
LoopbackMidiBackend::createVirtualSource(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (virtualSourceFailure_) {
        // Keeps only the failure's description.
        return Failure{virtualSourceFailure_->description()};
    }
    const std::int32_t id = nextVirtualSource_++;
    // The record's second name is the given name with " Client" appended.
    virtualSources_.push_back({id, name, name + " Client"});
    return std::unique_ptr<MidiVirtualSource>(std::make_unique<VirtualSource>(*this, id));
}

bool LoopbackMidiBackend::play(std::int32_t source, std::uint32_t word) {
    std::lock_guard lock(mutex_);
    // Only channel-voice words are accepted. Anything else, or any word while sends fail, is not
    // recorded and returns false.
    if (failSends_ || !isChannelVoiceWord(word)) {
        return false;
    }
    played_.push_back({source, word});
    return true;
}

void LoopbackMidiBackend::removeVirtualSource(std::int32_t source) {
    std::lock_guard lock(mutex_);
    std::erase_if(virtualSources_, [source](const VirtualSourceRecord& record) {
        return record.uniqueID == source;
    });
}

void LoopbackMidiBackend::failVirtualSources(std::optional<MidiFailure> failure) {
    std::lock_guard lock(mutex_);
    virtualSourceFailure_ = std::move(failure);
}

std::vector<LoopbackMidiBackend::VirtualSourceRecord> LoopbackMidiBackend::virtualSources() const {
    std::lock_guard lock(mutex_);
    return virtualSources_;
}

std::vector<LoopbackMidiBackend::Played> LoopbackMidiBackend::played() const {
    std::lock_guard lock(mutex_);
    return played_;
}

void LoopbackMidiBackend::clearPlayed() {
    std::lock_guard lock(mutex_);
    played_.clear();
}

void LoopbackMidiBackend::failOpen(std::optional<MidiFailure> failure) {
    std::lock_guard lock(mutex_);
    openFailure_ = std::move(failure);
}

bool LoopbackMidiBackend::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::string LoopbackMidiBackend::clientName() const {
    std::lock_guard lock(mutex_);
    return name_;
}

std::optional<std::int32_t> LoopbackMidiBackend::connectedSource(MidiInputPort port) const {
    std::lock_guard lock(mutex_);
    return connected_[index(port)];
}

int LoopbackMidiBackend::addDevice(LoopbackDevice device) {
    int handle = 0;
    {
        std::lock_guard lock(mutex_);
        handle = nextHandle_++;
        devices_.emplace(handle, std::move(device));
    }
    // Notifies after the mutex is released, so the setup handler can list the new endpoints.
    changed();
    return handle;
}

bool LoopbackMidiBackend::updateDevice(int handle, LoopbackDevice device) {
    {
        std::lock_guard lock(mutex_);
        const auto found = devices_.find(handle);
        if (found == devices_.end()) {
            return false;
        }
        found->second = std::move(device);
        // Runs under the mutex: a replaced device whose source ids changed loses those
        // connections.
        disconnectMissingSources();
    }
    changed();
    return true;
}

bool LoopbackMidiBackend::removeDevice(int handle) {
    {
        std::lock_guard lock(mutex_);
        if (devices_.erase(handle) == 0) {
            return false;
        }
        disconnectMissingSources();
    }
    changed();
    return true;
}

bool LoopbackMidiBackend::setOffline(std::int32_t uniqueID, bool offline) {
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        for (auto& [handle, device] : devices_) {
            for (LoopbackEntity& entity : device.entities) {
                // The id is matched in both sources and destinations, so each port carrying it
                // changes.
                for (auto* ports : {&entity.sources, &entity.destinations}) {
                    for (LoopbackPort& port : *ports) {
                        if (port.uniqueID == uniqueID) {
                            port.offline = offline;
                            found = true;
                        }
                    }
                }
            }
        }
    }
    // An unknown id changes nothing and sends no notice.
    if (found) {
        changed();
    }
    return found;
}

void LoopbackMidiBackend::notifySetupChanged() {
    changed();
}

// Expects the mutex to be held by the caller. Each connection whose source no longer exists is
// cleared, together with that source's encoder.
void LoopbackMidiBackend::disconnectMissingSources() {
    // A vanished source takes its connections along, as on the real sequencer.
    for (std::optional<std::int32_t>& connected : connected_) {
        if (connected && find(devices_, *connected, true) == nullptr) {
            encoders_.erase(*connected);
            connected.reset();
        }
    }
}

void LoopbackMidiBackend::closeIfUnheard(std::int32_t source) {
    // Only called after the slot has been cleared, so this checks whether any port is still
    // listening.
    if (connected_[0] != source && connected_[1] != source) {
        encoders_.erase(source); // what the source had begun to send is lost with it
    }
}

void LoopbackMidiBackend::muteSetupChanges(bool muted) {
    std::lock_guard lock(mutex_);
    setupChangesMuted_ = muted;
}

void LoopbackMidiBackend::changed() {
    std::lock_guard delivery(delivery_);
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // Setup notices go nowhere while closed or muted, and are not replayed later.
        if (open_ && !setupChangesMuted_) {
            handler = handlers_.setupChanged;
        }
    }
    if (handler) {
        handler();
    }
}

bool LoopbackMidiBackend::injectBytes(std::int32_t source, std::span<const std::uint8_t> bytes,
                                      double hostTime) {
    std::lock_guard delivery(delivery_);
    std::vector<std::uint32_t> words;
    {
        std::lock_guard lock(mutex_);
        // Offline sources still accept injected data; only removed ones are refused.
        if (find(devices_, source, true) == nullptr) {
            return false;
        }
        // The per-source encoder keeps an incomplete message across calls, so a SysEx split over
        // several injections is delivered once it completes.
        encoders_[source].feed(bytes, words);
    }
    if (!words.empty()) {
        deliver(source, words, hostTime);
    }
    return true;
}

bool LoopbackMidiBackend::injectWords(std::int32_t source, std::span<const std::uint32_t> words,
                                      double hostTime) {
    std::lock_guard delivery(delivery_);
    {
        std::lock_guard lock(mutex_);
        if (find(devices_, source, true) == nullptr) {
            return false;
        }
    }
    // Words skip the encoder and are delivered as given, even when no port is connected.
    deliver(source, words, hostTime);
    return true;
}

void LoopbackMidiBackend::deliver(std::int32_t source, std::span<const std::uint32_t> words,
                                  double hostTime) {
    // Monitor is served before config. A source connected to both ports has the same words
    // delivered twice, in that order.
    for (const MidiInputPort port : {MidiInputPort::monitor, MidiInputPort::config}) {
        decltype(handlers_.receive) receive;
        {
            std::lock_guard lock(mutex_);
            // The connection is read again for each port, so a monitor handler that reconnects can
            // change what config receives.
            if (open_ && !inputFailed_ && connected_[index(port)] == source) {
                receive = handlers_.receive;
            }
        }
        if (receive) {
            receive(port, hostTime, words);
        }
    }
}

std::vector<LoopbackMidiBackend::Sent> LoopbackMidiBackend::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void LoopbackMidiBackend::clearSent() {
    std::lock_guard lock(mutex_);
    sent_.clear();
}

void LoopbackMidiBackend::failSends(bool fail) {
    std::lock_guard lock(mutex_);
    failSends_ = fail;
}

void LoopbackMidiBackend::failInput(MidiFailure failure) {
    std::lock_guard delivery(delivery_);
    decltype(handlers_.inputStopped) stopped;
    {
        std::lock_guard lock(mutex_);
        // Reports only the first failure after an open. Later calls return at once until `open`
        // resets the flag.
        if (!open_ || inputFailed_) {
            return;
        }
        inputFailed_ = true;
        stopped = handlers_.inputStopped;
    }
    if (stopped) {
        stopped(failure);
    }
}

void LoopbackMidiBackend::setResponder(std::int32_t destination, Responder responder) {
    std::lock_guard lock(mutex_);
    // An empty responder removes the destination's entry, so its sends are only recorded.
    if (responder) {
        responders_[destination] = std::move(responder);
    } else {
        responders_.erase(destination);
    }
}

} // namespace veltoria::test
