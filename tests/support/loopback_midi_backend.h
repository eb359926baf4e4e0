#pragma once

#include "kit/platform/midi_backend.h"
#include "kit/platform/midi_bytes_to_ump.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace veltoria::test {

/// One source or destination of a loopback device.
struct LoopbackPort {
    LoopbackPort(std::int32_t id, std::optional<std::string> portName = std::nullopt,
                 std::optional<std::string> portDisplayName = std::nullopt, bool isOffline = false)
        : uniqueID(id), name(std::move(portName)), displayName(std::move(portDisplayName)),
          offline(isOffline) {}

    std::int32_t uniqueID = 0;
    std::optional<std::string> name;
    std::optional<std::string> displayName;
    bool offline = false;
};

/// A group of a device's sources and destinations, listed in order.
struct LoopbackEntity {
    std::vector<LoopbackPort> sources;
    std::vector<LoopbackPort> destinations;
};

/// A MIDI device as the loopback backend lists it.
struct LoopbackDevice {
    std::optional<std::string> name;
    std::optional<std::string> driverOwner; // e.g. "com.apple.bluetooth" or "bluetoothd"
    std::vector<LoopbackEntity> entities;
    /// The endpoints belong to no device: device name, driver owner and port index are absent.
    bool standalone = false;

    /// A device with two entities of one source and one destination each, the shape of the
    /// instrument on USB. Sources get ids firstID and firstID + 1 (ports 1 and 2),
    /// destinations firstID + 2 and firstID + 3.
    static LoopbackDevice twoPort(std::string name, std::int32_t firstID,
                                  std::optional<std::string> driverOwner = std::nullopt);
};

/// An in-memory MIDI backend for tests: a test lays out devices, injects traffic from their
/// sources, reads what was sent and lets a responder answer sends. Everything is delivered
/// synchronously on the calling thread, one delivery at a time. Like the kernel, it closes a
/// source when its last listener leaves, losing the part of a message it had received.
class LoopbackMidiBackend final : public MidiBackend {
public:
    struct Sent {
        std::int32_t destination = 0;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Sent&) const = default;
    };
    /// One packet word a virtual source played.
    struct Played {
        std::int32_t source = 0;
        std::uint32_t word = 0;
        bool operator==(const Played&) const = default;
    };
    /// A virtual source that exists now.
    struct VirtualSourceRecord {
        std::int32_t uniqueID = 0;
        std::string name;
        std::string clientName;
        bool operator==(const VirtualSourceRecord&) const = default;
    };
    /// Answers a send to one destination, typically by injecting a reply into a source.
    using Responder = std::function<void(std::span<const std::uint8_t> bytes)>;

    ~LoopbackMidiBackend() override;

    // MidiBackend
    std::optional<MidiFailure> open(const std::string& name, Handlers handlers) override;
    void close() override;
    std::vector<MidiEndpointRecord> sources() override;
    std::vector<MidiEndpointRecord> destinations() override;
    bool connect(MidiInputPort port, std::optional<std::int32_t> source) override;
    bool sendSysEx(std::int32_t destination, std::span<const std::uint8_t> bytes) override;
    /// Virtual sources get ids from 0x7000 upwards, never reused, and are not listed among
    /// `sources()`. Each must be released before the backend.
    Result<std::unique_ptr<MidiVirtualSource>>
    createVirtualSource(const std::string& name) override;

    // Client
    /// Makes the next `open` calls fail with `failure` (none: succeed again).
    void failOpen(std::optional<MidiFailure> failure);
    bool isOpen() const;
    /// The name the client was opened with; empty when not open.
    std::string clientName() const;
    std::optional<std::int32_t> connectedSource(MidiInputPort port) const;

    // Setup; each change notifies setupChanged while open
    /// Adds a device after the others and returns its handle.
    int addDevice(LoopbackDevice device);
    /// Replaces a device in place; false for an unknown handle.
    bool updateDevice(int handle, LoopbackDevice device);
    /// Removes a device; ports connected to its sources are disconnected. False when unknown.
    bool removeDevice(int handle);
    /// Marks the endpoint with this id offline or online; false when no endpoint has it.
    bool setOffline(std::int32_t uniqueID, bool offline);
    /// Notifies setupChanged without changing anything, as platforms sometimes do.
    void notifySetupChanged();
    /// While muted, setup changes happen without being notified, as when the notifications
    /// stopped along with the rest of the input.
    void muteSetupChanges(bool muted);

    // Traffic
    /// Sends MIDI 1.0 bytes from `source` (turned into packets by that source's own encoder,
    /// so a message may span several calls) to every input port connected to it. False when no
    /// source has this id. `hostTime` 0 asks the receiver to stamp the packets.
    bool injectBytes(std::int32_t source, std::span<const std::uint8_t> bytes, double hostTime = 0);
    /// The same with ready-made packet words, delivered as they are.
    bool injectWords(std::int32_t source, std::span<const std::uint32_t> words,
                     double hostTime = 0);

    /// Every accepted send in order.
    std::vector<Sent> sent() const;
    void clearSent();
    /// Makes every send, System Exclusive or on a virtual source, fail (returning false and
    /// recording nothing) until reset.
    void failSends(bool fail);
    /// Stops receiving for good, as a failing MIDI service would: `inputStopped` is called with
    /// `failure` and nothing more is delivered until the next `open`; sends still work.
    void failInput(MidiFailure failure);

    // Virtual sources
    /// Makes the next `createVirtualSource` calls fail with `failure` (none: succeed again).
    void failVirtualSources(std::optional<MidiFailure> failure);
    /// The virtual sources that exist now, in the order they were created.
    std::vector<VirtualSourceRecord> virtualSources() const;
    /// Every word the virtual sources accepted, in order, from any thread.
    std::vector<Played> played() const;
    void clearPlayed();
    /// Installs (or with an empty function removes) the responder of one destination. It runs
    /// after the send is recorded, on the sending thread, unless the destination is offline.
    void setResponder(std::int32_t destination, Responder responder);

private:
    class VirtualSource;

    std::vector<MidiEndpointRecord> list(bool sources) const;
    bool play(std::int32_t source, std::uint32_t word);
    void removeVirtualSource(std::int32_t source);
    const LoopbackPort* findSource(std::int32_t uniqueID) const;
    const LoopbackPort* findDestination(std::int32_t uniqueID) const;
    void disconnectMissingSources();
    void closeIfUnheard(std::int32_t source);
    void changed();
    void deliver(std::int32_t source, std::span<const std::uint32_t> words, double hostTime);

    mutable std::mutex mutex_; // guards everything below; never held while calling out
    std::map<int, LoopbackDevice> devices_;
    int nextHandle_ = 1;
    std::optional<MidiFailure> openFailure_;
    bool open_ = false;
    std::string name_;
    Handlers handlers_;
    std::optional<std::int32_t> connected_[2];
    std::map<std::int32_t, MidiBytesToUmp> encoders_;
    std::vector<Sent> sent_;
    bool failSends_ = false;
    bool inputFailed_ = false;
    bool setupChangesMuted_ = false;
    std::map<std::int32_t, Responder> responders_;
    std::optional<MidiFailure> virtualSourceFailure_;
    std::vector<VirtualSourceRecord> virtualSources_;
    std::int32_t nextVirtualSource_ = 0x7000;
    std::vector<Played> played_;

    // Held while a handler runs, so that deliveries never overlap and close() waits for the one
    // in progress. Recursive because a handler may send, and a responder inject, in turn.
    std::recursive_mutex delivery_;
};

} // namespace veltoria::test
