#pragma once

#include "kit/base/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltoria {

/// A platform MIDI call that failed, with the status it returned.
struct MidiFailure {
    std::string call;
    int status = 0;
    /// The library's own words for the status; empty when not known.
    std::string reason = {};
    /// The call failed because the computer has no MIDI sequencer at all.
    bool sequencerMissing = false;

    /// The user-facing text, which goes on from "MIDI is unavailable: ": "ALSA <call> failed:
    /// <reason> (error <status>)" (without ": " and the reason when it is not known). When the
    /// sequencer is missing, it says so first, then what provides it and how to load it, and
    /// ends with that failed call.
    std::string description() const;
    bool operator==(const MidiFailure&) const = default;
};

/// The client's two input ports: one follows the monitor's source, one the instrument's
/// configuration source.
enum class MidiInputPort { monitor, config };

/// One MIDI source or destination as the platform reports it.
struct MidiEndpointRecord {
    std::int32_t uniqueID = 0;
    std::optional<std::string> displayName;
    std::optional<std::string> name;
    /// The device that owns the endpoint; absent for an endpoint without a device.
    std::optional<std::string> deviceName;
    /// The process or driver that provides the device, e.g. "bluetoothd".
    std::optional<std::string> driverOwner;
    /// 0-based position among the device's sources (or destinations).
    std::optional<int> portIndex;
    bool offline = false;

    bool operator==(const MidiEndpointRecord&) const = default;
};

/// Whether a Universal MIDI Packet word is a MIDI 1.0 channel voice message: message type 2
/// with a status from 0x80 to 0xEF. Pure; any thread.
bool isChannelVoiceWord(std::uint32_t word);

/// A MIDI source of the application's own that other programs on the computer see and
/// subscribe to; it only sends. Releasing it removes it from the system's MIDI setup.
class MidiVirtualSource {
public:
    virtual ~MidiVirtualSource() = default;

    /// The source's unique id among the system's endpoints. Any thread.
    virtual std::int32_t uniqueID() const = 0;

    /// Delivers one Universal MIDI Packet word of a MIDI 1.0 channel voice message (message
    /// type 2) to every program listening now. False, with nothing sent, for any other word or
    /// when the system refuses it. Takes no lock of the caller's; any thread.
    virtual bool send(std::uint32_t word) = 0;
};

/// The platform's MIDI service: one client with a monitor input, a configuration input and an
/// output, the list of the system's endpoints, and change notifications.
///
/// A backend delivers through the handlers given to `open` until `close` returns or the backend
/// is destroyed; neither may be called from inside a handler.
class MidiBackend {
public:
    struct Handlers {
        /// Words of one or more complete Universal MIDI Packets (MIDI 1.0 protocol) that arrived
        /// on `port`, with their host time in seconds on the shared monotonic clock (0: the
        /// receiver stamps them itself). Called on the backend's receive thread.
        std::function<void(MidiInputPort port, double hostTime,
                           std::span<const std::uint32_t> words)>
            receive;
        /// The set of endpoints or their properties changed. Called on any backend thread.
        std::function<void()> setupChanged;
        /// Receiving stopped for good (the system's MIDI service failed or went away); sends
        /// may still work. `failure` names the failed call. Called at most once per `open`, on
        /// the backend's receive thread.
        std::function<void(const MidiFailure& failure)> inputStopped{};
    };

    virtual ~MidiBackend() = default;

    /// Creates the client `name` with the ports "<name> Monitor", "<name> Config In" and
    /// "<name> Config Out", and starts delivering to `handlers`. On failure nothing stays
    /// created and the failed call is returned. Main thread.
    virtual std::optional<MidiFailure> open(const std::string& name, Handlers handlers) = 0;

    /// Stops delivery and releases the client; after it returns no handler runs or will run.
    /// Harmless when not open. Main thread.
    virtual void close() = 0;

    /// Every source (or destination) of the system in the system's order, without the
    /// application's own ports. Empty when the list cannot be read. Main thread.
    virtual std::vector<MidiEndpointRecord> sources() = 0;
    virtual std::vector<MidiEndpointRecord> destinations() = 0;

    /// Disconnects the source now connected to `port`, then connects `source`; no source only
    /// disconnects and returns true. Connecting the source that is connected, while its
    /// connection stands, changes nothing and returns true. False when the id names no source
    /// or the connection is refused; the port is then left disconnected. Main thread.
    virtual bool connect(MidiInputPort port, std::optional<std::int32_t> source) = 0;

    /// Sends one complete System Exclusive message, whole and at once, to `destination`. False
    /// when the client is not open, the id names no destination or the send is refused.
    /// Main thread.
    virtual bool sendSysEx(std::int32_t destination, std::span<const std::uint8_t> bytes) = 0;

    /// Creates a virtual source named `name` on a client of its own named "<name> Client",
    /// whether or not `open` was called. The source is left out of `sources()` and must be
    /// released before the backend. On failure nothing stays created and the text names the
    /// failed call. Main thread.
    virtual Result<std::unique_ptr<MidiVirtualSource>>
    createVirtualSource(const std::string& name) = 0;
};

} // namespace veltoria
