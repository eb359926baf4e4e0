#pragma once

#include "kit/base/result.h"
#include "kit/link/event_buffer.h"
#include "kit/link/telemetry_buffer.h"
#include "kit/link/ump.h"
#include "kit/platform/clock.h"
#include "kit/platform/main_thread.h"
#include "kit/platform/midi_backend.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltoria {

/// One MIDI source or destination as the views list it, identified by `id`.
struct MIDIEndpointInfo {
    /// The endpoint's unique id.
    std::int32_t id = 0;
    /// The display name, else the name, else "Unnamed".
    std::string name;
    /// The device the endpoint belongs to; none for an endpoint without a device.
    std::optional<std::string> deviceName;
    /// 0-based position among the device's sources (or destinations), counted through its
    /// entities in order; none when the endpoint has no device.
    std::optional<int> portIndex;
    bool isOffline = false;
    /// The device's driver owner names Bluetooth.
    bool isBluetooth = false;

    /// The name alone when there is no device name, when it equals the name or when the name
    /// begins with it; otherwise device name, " – " and name.
    std::string title() const;

    /// Whether the device name (or the name, without a device) contains "Velto" in any case:
    /// the endpoint belongs to the instrument.
    bool isVelto() const;

    bool operator==(const MIDIEndpointInfo&) const = default;
};

/// The application's one MIDI connection: a client with a monitor input, a configuration input
/// and an output on a `MidiBackend`. It decodes received packets, routes monitor traffic into the
/// event buffer, sensor and touch frames into the telemetry buffer and every other message of
/// the instrument's configuration port to the main thread, lists endpoints, connects sources and
/// sends System Exclusive requests.
class MIDIClient {
public:
    /// A failed platform MIDI call; its description is the user-facing text.
    using Failure = MidiFailure;

    /// Longest System Exclusive message kept on each input, 0xF0 and 0xF7 included. The
    /// configuration port's is the protocol's longest message.
    static constexpr int monitorMaxSysexBytes = 256;
    static constexpr int configMaxSysexBytes = 64;

    /// Opens the client `name` with the ports "<name> Monitor", "<name> Config In" and
    /// "<name> Config Out" on `backend`. On failure the text is the failed call's description and
    /// nothing stays open. Every argument must outlive the client; posted work may outlive it in
    /// `mainThread` and then does nothing. Main thread.
    static Result<std::unique_ptr<MIDIClient>> create(const std::string& name, EventBuffer& events,
                                                      TelemetryBuffer& telemetry,
                                                      MidiBackend& backend, const Clock& clock,
                                                      MainThread& mainThread);

    /// Closes the backend: once this returns no packet is handled, and calls already posted to
    /// the main thread do nothing. Main thread.
    ~MIDIClient();
    MIDIClient(const MIDIClient&) = delete;
    MIDIClient& operator=(const MIDIClient&) = delete;

    /// Called on the main thread when the MIDI setup changed. Set and read on the main thread;
    /// nothing is delivered while empty.
    std::function<void()> onSetupChanged;
    /// Called on the main thread with every message of the configuration port that belongs to
    /// the protocol and is not a stream frame, with its host time in seconds. Set and read on
    /// the main thread; nothing is delivered while empty.
    std::function<void(const std::vector<std::uint8_t>& bytes, double hostTime)> onConfigMessage;
    /// Called on the main thread, once, when the backend stopped receiving for good: nothing
    /// more arrives on either input, while sends may still work. Carries the failure's text.
    /// Set and read on the main thread; nothing is delivered while empty.
    std::function<void(const std::string& failure)> onInputStopped;

    /// The buffers given at creation.
    EventBuffer& events() const { return events_; }
    TelemetryBuffer& telemetry() const { return telemetry_; }

    /// Every source (or destination) of the system in the system's order; empty when the list
    /// cannot be read. Main thread.
    std::vector<MIDIEndpointInfo> sources() const;
    std::vector<MIDIEndpointInfo> destinations() const;

    /// Disconnects the port's source, then connects the source with `id`; none only disconnects
    /// and returns true. False when the id names no source or the connection is refused; the
    /// port then stays disconnected. The port's decoder keeps its state. Main thread.
    bool setMonitorSource(std::optional<std::int32_t> id);
    bool setConfigSource(std::optional<std::int32_t> id);

    /// The source now connected to each input, none when disconnected. Main thread.
    std::optional<std::int32_t> monitorSource() const { return monitorSource_; }
    std::optional<std::int32_t> configSource() const { return configSource_; }

    /// Sends one complete System Exclusive message of at most 64 bytes to `destination`. False,
    /// with nothing sent, when the message is empty, does not run from 0xF0 to 0xF7 or is longer;
    /// false too when the id names no destination or the backend refuses it. Main thread.
    bool send(std::span<const std::uint8_t> sysex, std::int32_t destination);

    /// The host time in seconds: the shared monotonic clock that stamps events and frames. Any
    /// thread.
    double now() const { return clock_.now(); }

    /// Whether a driver owner names a Bluetooth driver: it contains "bluetooth" in any case, or
    /// "BLE" in exactly that case. False for none. Pure; any thread.
    static bool isBluetoothDriver(const std::optional<std::string>& owner);

private:
    MIDIClient(EventBuffer& events, TelemetryBuffer& telemetry, MidiBackend& backend,
               const Clock& clock, MainThread& mainThread);

    bool connect(MidiInputPort port, std::optional<std::int32_t> id,
                 std::optional<std::int32_t>& connected);
    // Calls the client's `callback` with `args` on the main thread, unless the client is gone or
    // the callback is empty by then.
    template <class Callback, class... Args>
    void deliver(Callback MIDIClient::*callback, Args... args);
    void setupChanged();
    void inputStopped(const MidiFailure& failure);
    // Receive thread: one run of packet words from one input port.
    void receive(MidiInputPort port, double hostTime, std::span<const std::uint32_t> words);
    void receiveMonitor(std::span<const std::uint32_t> words, double hostTime);
    void receiveConfig(std::span<const std::uint32_t> words, double hostTime);
    void routeConfig(std::span<const std::uint8_t> bytes, double hostTime);

    EventBuffer& events_;
    TelemetryBuffer& telemetry_;
    MidiBackend& backend_;
    const Clock& clock_;
    MainThread& mainThread_;
    // Posted work holds this weakly: once the client is gone, it finds it expired.
    std::shared_ptr<MIDIClient*> alive_;

    std::optional<std::int32_t> monitorSource_;
    std::optional<std::int32_t> configSource_;

    std::mutex lock_; // guards the two decoders and nothing else
    UMPDecoder monitorDecoder_{monitorMaxSysexBytes};
    UMPDecoder configDecoder_{configMaxSysexBytes};
};

} // namespace veltoria

template <> struct std::hash<veltoria::MIDIEndpointInfo> {
    std::size_t operator()(const veltoria::MIDIEndpointInfo& info) const noexcept;
};
