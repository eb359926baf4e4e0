#pragma once

#include "app/model/feature.h"
#include "kit/link/config_session.h"
#include "kit/link/device_change_detector.h"
#include "kit/link/device_config.h"
#include "kit/link/event_buffer.h"
#include "kit/link/hardware_summary.h"
#include "kit/link/midi_client.h"
#include "kit/link/monitor_model.h"
#include "kit/link/telemetry_buffer.h"
#include "kit/link/telemetry_model.h"
#include "kit/link/velto_action.h"
#include "kit/link/veltoria_usb.h"
#include "kit/platform/clock.h"
#include "kit/platform/main_thread.h"
#include "kit/platform/midi_backend.h"
#include "kit/platform/usb_registry.h"
#include "kit/sound/strike_direction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// The MIDI link to the instrument as the window sees it: owns the MIDI client with its event
/// and telemetry buffers, lists the endpoints and keeps the chosen ports, connects and
/// disconnects the configuration session and counts its revisions, runs the device actions, and
/// publishes the MIDI failure, the monitor, the sensor history with its clock and pause, the
/// last strike, the USB scan and the hardware summary.
///
/// Created by the central model before its other feature objects; main thread only, and the
/// client's callbacks arrive there. Its own properties are announced on `changed()`. The
/// configuration session itself is not observed: every operation that changes its state raises
/// `sessionRevision()`; views run device actions through `perform()`, and a view that calls the
/// session itself calls `raiseSessionRevision()` afterwards. What the link does to the other
/// features (a connection stops the microphone test, a new acknowledged configuration moves the
/// sound draft) it asks of the model through its neighbours.
class DeviceLink final : public Feature {
    Q_OBJECT

public:
    /// What the link calls of the rest of the application beyond the common link.
    struct Neighbours {
        /// The platform MIDI service the client opens; the link owns it from now on. Without
        /// one the link runs without a client, as after a failed creation.
        std::unique_ptr<MidiBackend> midiBackend;
        /// The MIDI client's clock, and the one `hostTime()` falls back to without a client.
        const Clock& clock;
        /// Where the MIDI client posts work for the main thread.
        MainThread& mainThread;
        /// The USB registry the instrument is looked for in.
        const UsbRegistry& usbRegistry;
        /// The devices on USB: during the tick, the listing shared by the tick's scans.
        std::function<const std::vector<UsbDevice>&()> usbDevices;
        /// Whether `usbChanged()` is called after every change on USB; then the bus is scanned
        /// only after one, or after `UsbWatch::missedChangeInterval` without one. Without it the
        /// bus is taken to change all the time.
        bool usbWatched = false;
        /// Whether the instrument may be connected without being asked to.
        std::function<bool()> mayConnectAutomatically;
        /// The application's own source, left out of `sources()`; none while there is none.
        std::function<std::optional<std::int32_t>()> ownSourceID;
        /// The link to the instrument starts afresh (a connection, a restart of the
        /// instrument, another board): what reads from the instrument beside the link stops,
        /// without telling the instrument.
        std::function<void()> restarting;
        /// The session is about to disconnect while the instrument can still be told to stop
        /// sending.
        std::function<void()> disconnecting;
        /// The instrument acknowledged a configuration other than `before` (none before the
        /// first); `wasReady` says whether the session was ready before the message.
        std::function<void(const std::optional<DeviceConfig>& before, const DeviceConfig& after,
                           bool wasReady)>
            acknowledged;
        /// The configuration strikes are judged by before the instrument confirmed one.
        std::function<const DeviceConfig&()> draft;
        /// Whether the microphone test is switched on, for the hardware summary.
        std::function<bool()> micOn;
    };

    /// The last strike seen in the instrument's own notes.
    struct Hit {
        /// The strike direction whose note was played; none when it cannot be told.
        std::optional<StrikeDirection> direction;
        int note = 0;     ///< 0 to 127
        int velocity = 0; ///< 1 to 127
        double time = 0;  ///< host time of the note-on, seconds
        bool operator==(const Hit&) const = default;
    };

    static constexpr const char* clientName = "Veltoria";
    static constexpr int eventCapacity = 4096;
    static constexpr int telemetryCapacity = 512;
    static constexpr int monitorHistoryLimit = 2000;
    static constexpr double telemetryWindow = 10.0;
    static constexpr int telemetryMaxPoints = 1200;
    static constexpr int defaultTelemetryRateHz = 50;
    /// The stream rate the app instrument needs, and the one the hardware page asks for.
    static constexpr int instrumentTelemetryRateHz = 100;
    static constexpr int hardwareTelemetryRateHz = 10;
    /// Least seconds between two USB scans of the tick. With a USB watch the tick scans only
    /// after the watch heard a change, once at start, and after `UsbWatch::missedChangeInterval`
    /// without one.
    static constexpr double usbScanInterval = 1.0;
    /// A sensor frame older than this (seconds) no longer counts for `hardware()`.
    static constexpr double hardwareFrameMaxAge = 2.0;
    /// What `midiError()` says when the chosen monitor source cannot be listened to.
    static constexpr std::string_view monitorSourceFailure =
        "Could not listen to the selected source.";

    /// A link without a client yet: nothing listed, nothing chosen. Never fails.
    DeviceLink(FeatureLink link, Neighbours neighbours, QObject* parent = nullptr);
    ~DeviceLink() override;

    // ---- Published properties ------------------------------------------------------------

    /// MIDI sources and destinations as last listed, in the system's order.
    const std::vector<MIDIEndpointInfo>& sources() const { return sources_; }
    const std::vector<MIDIEndpointInfo>& destinations() const { return destinations_; }

    /// The source the MIDI monitor listens to. Every assignment re-applies it to the client.
    std::optional<std::int32_t> monitorSourceID() const { return monitorSourceID_; }
    void setMonitorSourceID(std::optional<std::int32_t> id);
    /// The endpoints the configuration session talks through. Changing either (none counts as a
    /// value) first disconnects the session on the old ports, whose requests to stop streaming
    /// thus still reach the instrument; assigning the same value does not.
    std::optional<std::int32_t> configSourceID() const { return configSourceID_; }
    void setConfigSourceID(std::optional<std::int32_t> id);
    std::optional<std::int32_t> configDestinationID() const { return configDestinationID_; }
    void setConfigDestinationID(std::optional<std::int32_t> id);

    /// The MIDI failure the connection views show, or none.
    const std::optional<std::string>& midiError() const { return midiError_; }

    /// The MIDI monitor, fed by the tick.
    const MonitorModel& monitor() const { return monitor_; }
    /// Changes the monitor in place (its filters, clearing it) and announces the change.
    void modifyMonitor(const std::function<void(MonitorModel&)>& change);
    /// While true the tick drops incoming events instead of showing them.
    bool monitorPaused() const { return monitorPaused_; }
    void setMonitorPaused(bool paused);
    /// The channel selected on the monitor page.
    int monitorChannel() const { return monitorChannel_; }
    void setMonitorChannel(int channel);

    /// The Sensors tab is on screen; it wants the live stream; it froze the published telemetry.
    bool sensorsVisible() const { return sensorsVisible_; }
    void setSensorsVisible(bool visible);
    bool sensorsLive() const { return sensorsLive_; }
    void setSensorsLive(bool live);
    bool sensorsPaused() const { return sensorsPaused_; }
    /// Pausing remembers how many frames had arrived (`framesAtPause()`); resuming publishes the
    /// live history at once, frames of the pause included.
    void setSensorsPaused(bool paused);
    /// The stream rate asked for while the Sensors tab is visible and live.
    int telemetryRateHz() const { return telemetryRateHz_; }
    void setTelemetryRateHz(int rate);

    /// The sensor history the views draw: a copy of the live one, frozen while paused.
    const TelemetryModel& telemetry() const { return telemetry_; }
    /// The live views' clock in host seconds, taken every tick while the Sensors tab is visible.
    /// Its change is announced only while there is something drawn against it: a sensor
    /// history or a strike.
    double clock() const { return clock_; }

    /// The Settings tab's main list (battery, hardware, Bluetooth) is on screen.
    bool hardwareVisible() const { return hardwareVisible_; }
    void setHardwareVisible(bool visible);

    /// The last USB scan for the instrument.
    const VeltoriaUSB::Scan& usb() const { return usb_; }

    /// What is known of the connected board: the hello while the session is ready, the newest
    /// sensor frame while under `hardwareFrameMaxAge` old, the USB scan, the microphone test
    /// and the device status. Rebuilt when one of these changes, before any change is
    /// announced.
    const HardwareSummary& hardware() const { return hardware_; }

    /// Raised by one after every call that changed the session's state.
    int sessionRevision() const { return sessionRevision_; }
    /// For views that call the session themselves: raises `sessionRevision()`.
    void raiseSessionRevision();

    /// The last strike seen in the instrument's notes.
    const std::optional<Hit>& lastHit() const { return lastHit_; }

    // ---- Held objects and plain state ----------------------------------------------------

    /// The one configuration session, present for the whole run.
    ConfigSession& session() { return link().session; }
    const ConfigSession& session() const { return link().session; }
    /// The MIDI client; null for the whole run when creating it failed.
    MIDIClient* client() const { return client_.get(); }
    /// The platform MIDI service; null when there is none.
    MidiBackend* midiBackend() const { return backend_.get(); }
    /// Every drained sensor frame, also while paused.
    const TelemetryModel& liveTelemetry() const { return liveTelemetry_; }
    /// Frames received when the sensors were paused.
    std::int64_t framesAtPause() const { return framesAtPause_; }
    /// Seconds of the shared clock: the uptime the session and the tick use.
    double uptime() const { return Feature::uptime(); }
    /// The MIDI host time in seconds (the client's clock; the same clock without a client).
    double hostTime() const;

    // ---- Endpoints and connection --------------------------------------------------------

    /// Lists the endpoints again, makes the default choices, disconnects a session whose
    /// destination went away, re-applies both inputs and connects when allowed. Does nothing
    /// without a client.
    void refreshEndpoints();
    /// Whether the instrument's settings port is online among both sources and destinations.
    bool veltoDetected() const;
    /// The instrument's port-1 source (optionally only an online one), a non-Bluetooth one first.
    std::optional<MIDIEndpointInfo> instrumentSource(bool online) const;
    /// The listed source with this id; none for no id or no match.
    std::optional<MIDIEndpointInfo> source(std::optional<std::int32_t> id) const;
    /// Whether the chosen configuration destination is listed and named like the instrument.
    bool destinationLooksLikeVelto() const;
    /// Chooses the instrument's online ports (and its port-1 source for the monitor) and
    /// connects.
    void connectToDetected();
    /// Starts the handshake on the chosen ports; does nothing without a client or without both
    /// ids.
    void connectConfig();
    /// Stops the stream and disconnects the session; does nothing while disconnected.
    void disconnectConfig();
    /// Sends a configuration message to the chosen destination; false without a client or
    /// without a destination, or when the client could not send it.
    bool send(std::span<const std::uint8_t> bytes);

    // ---- Device actions and sensor state -------------------------------------------------

    /// Hands a device action to the session; raises the session revision and returns true when
    /// it was queued. Nothing happens when the session refuses (not ready, or the firmware
    /// lacks the feature).
    bool perform(VeltoAction action);
    /// Asks the instrument to switch Bluetooth discoverability or Bluetooth MIDI, as `perform`.
    void setDiscoverable(bool on);
    void setBluetoothMIDI(bool on);

    /// Empties the sensor history and publishes the empty one, also while paused.
    void resetSensors();

    // ---- Run by the central model --------------------------------------------------------

    /// Creates the MIDI client on the backend (a failure becomes `midiError()` and leaves the
    /// link without a client for the whole run). `frames` gets every sensor frame on the
    /// receive thread, before the tick drains it.
    void openClient(TelemetryBuffer::Listener frames);
    /// Destroys the client, which stops its receive thread, and drops the frame listener.
    void closeClient();
    /// The tick's first steps: drains the events into the monitor (unless paused) and the
    /// strike display, lets the monitor's rate fall idle, drains the sensor frames and, while
    /// the Sensors tab is visible, advances the clock.
    void receive();
    /// The tick's USB step: scans for the instrument when the interval passed and the bus may
    /// have changed, and starts afresh with another board.
    void watchUSB();
    /// Something on USB changed: the next `watchUSB()` scans.
    void usbChanged() { usbChangedSinceScan_ = true; }

private:
    // Tick steps
    void drainEvents();
    void noteHits(const std::vector<MIDIEvent>& events);
    void idleMonitor();
    void drainTelemetry();
    void advanceClock();

    // Connection
    void listEndpoints();
    void applyMonitorSource();
    void configMessage(const std::vector<std::uint8_t>& bytes);
    // The client's input stopped for good: the failure becomes the MIDI error, and the
    // endpoints are listed again (a vanished service lists none, which ends the session).
    void inputStopped(const std::string& failure);
    void boardChanged();
    void disconnectIfDestinationGone();

    void updateHardware();

    Neighbours neighbours_;

    // Published state.
    std::vector<MIDIEndpointInfo> sources_;
    std::vector<MIDIEndpointInfo> destinations_;
    std::optional<std::int32_t> monitorSourceID_;
    std::optional<std::int32_t> configSourceID_;
    std::optional<std::int32_t> configDestinationID_;
    std::optional<std::string> midiError_;
    MonitorModel monitor_{monitorHistoryLimit};
    bool monitorPaused_ = false;
    int monitorChannel_ = 0;
    bool sensorsVisible_ = false;
    bool sensorsLive_ = true;
    bool sensorsPaused_ = false;
    int telemetryRateHz_ = defaultTelemetryRateHz;
    TelemetryModel telemetry_{telemetryWindow, telemetryMaxPoints};
    double clock_ = 0;
    bool hardwareVisible_ = false;
    VeltoriaUSB::Scan usb_;
    HardwareSummary hardware_{std::nullopt, std::nullopt, std::nullopt, "USB",
                              false,        {},           std::nullopt};
    int sessionRevision_ = 0;
    std::optional<Hit> lastHit_;

    // Plain state.
    TelemetryModel liveTelemetry_{telemetryWindow, telemetryMaxPoints};
    std::int64_t framesAtPause_ = 0;
    DeviceChangeDetector deviceChanges_;
    double lastUSBScan_ = 0;
    // With an active USB watch, whether it heard a change since the tick's last scan; without
    // one, the bus is taken to change all the time.
    bool usbChangedSinceScan_ = true;
    /// What `hardware_` was built from; it is rebuilt when they differ.
    struct HardwareInputs {
        std::optional<VeltoReply::Hello> hello;
        std::optional<TelemetryFrame> frame;
        std::optional<HardwareSummary::USBInfo> usb;
        bool micOn = false;
        std::optional<DeviceStatus> status;
        bool operator==(const HardwareInputs&) const = default;
    };
    HardwareInputs hardwareInputs_;

    // The MIDI plumbing. The backend outlives the client, which closes it when destroyed, and
    // the buffers outlive both.
    std::unique_ptr<MidiBackend> backend_;
    EventBuffer events_{eventCapacity};
    TelemetryBuffer telemetryBuffer_{telemetryCapacity};
    std::unique_ptr<MIDIClient> client_;

    // Reused between ticks so that draining does not allocate.
    std::vector<MIDIEvent> drainedEvents_;
    std::vector<TimedFrame> drainedFrames_;
};

} // namespace veltoria
