#pragma once

#include "app/model/announcements.h"
#include "app/model/app_instrument.h"
#include "app/model/firmware_update.h"
#include "app/model/mic_test.h"
#include "app/model/sound_editing.h"
#include "kit/firmware/bundled_firmware.h"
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
#include "kit/platform/audio_output.h"
#include "kit/platform/clock.h"
#include "kit/platform/main_thread.h"
#include "kit/platform/midi_backend.h"
#include "kit/platform/mounted_volumes.h"
#include "kit/platform/scheduler.h"
#include "kit/platform/settings_store.h"
#include "kit/platform/usb_registry.h"
#include "kit/platform/volume_watch.h"
#include "kit/sound/strike_direction.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

namespace veltoria {

/// The main tabs of the window, in the order the window shows them.
enum class AppTab { home, presets, sensors, settings };

/// The pages of the Settings navigation, in the order its list shows them.
enum class SettingsPage {
    mapping,    ///< the sound editor
    connection, ///< MIDI ports and automatic connection
    monitor,    ///< the MIDI monitor
    device,     ///< device actions and the activity log
    firmware,   ///< firmware check and installation
    about,      ///< version and product information
    /// The flashing assistant for work by hand, pushed from the firmware page; not in the list.
    firmwareAssistant,
};

namespace AppTabs {
inline constexpr std::array<AppTab, 4> allCases = {AppTab::home, AppTab::presets, AppTab::sensors,
                                                   AppTab::settings};
} // namespace AppTabs

namespace SettingsPages {
inline constexpr std::array<SettingsPage, 6> allCases = {
    SettingsPage::mapping, SettingsPage::connection, SettingsPage::monitor,
    SettingsPage::device,  SettingsPage::firmware,   SettingsPage::about};
} // namespace SettingsPages

/// The application's one long-lived state object: it owns the MIDI client, the configuration
/// session, the event and telemetry buffers, the monitor and telemetry models and one feature
/// object per further subsystem (microphone test, firmware update, app instrument, sound
/// editing), finds and connects the instrument, runs the 30 Hz tick, keeps the rules that cross
/// subsystems and publishes the state the device views and the window draw.
///
/// Everything here belongs to the main thread: every member function must be called there, and
/// the MIDI client's callbacks and the tick arrive there. Views read the published properties
/// and redraw on `changed()`, emitted after every assignment or in-place modification of a
/// published property (also when the value stays the same). Inside a batch of updates (the
/// tick, an endpoint refresh, a configuration message, connecting and disconnecting) the
/// announcements of the model and of its feature objects are held back and each is made once,
/// at the end, when every property is fully updated. The configuration session is not
/// observed: every operation that changes its state raises `sessionRevision()`; views run
/// device actions through `perform()`, and a view that calls the session itself calls
/// `raiseSessionRevision()` afterwards.
class AppModel final : public QObject {
    Q_OBJECT

public:
    /// What the model is built on; the application passes the real services, tests the fakes.
    /// A service added later gets a default (a null pointer, for which the feature that uses it
    /// stands idle), so that every place that builds the services keeps building.
    struct Services {
        /// The platform MIDI service the client opens; the model owns it from now on. Without
        /// one the model runs without a client, as after a failed creation.
        std::unique_ptr<MidiBackend> midiBackend;
        /// The one monotonic clock: the uptime of the session, the tick and live apply, and the
        /// MIDI host time.
        const Clock& clock;
        /// Where the MIDI client and the timer post work for the main thread.
        MainThread& mainThread;
        /// The user's settings ("autoConnect", "liveApply" and the features' own).
        SettingsStore& settings;
        /// The USB registry the tick scans for the instrument.
        UsbRegistry& usbRegistry;
        /// The folder whose "Velto/" subfolder holds the model's files.
        std::filesystem::path baseFolder;
        /// Whether a 1/30 s timer drives `tick()`; tests leave it off and tick themselves.
        bool runTimer = true;
        /// Runs delayed work, such as the microphone test's check that frames arrive; its work
        /// may run on any thread. Null: no such check runs.
        Scheduler* scheduler = nullptr;
        /// Plays the microphone test's audio. Null: the playthrough stays silent.
        AudioOutput* audioOutput = nullptr;
        /// Where the firmware update scans drives and backs up and writes firmware, off the
        /// main thread; null runs that work on the main thread.
        Scheduler* firmwareWorker = nullptr;
        /// The mounted volumes and the watch of their changes; null: no bootloader drive is
        /// ever seen.
        const MountedVolumes* volumes = nullptr;
        VolumeWatch* volumeWatch = nullptr;
        /// Reads one file of the carried firmware's folder; empty: the build carries none.
        BundledFirmware::FileReader firmwareFiles = {};
        /// Folders on disk looked in, in order, after the compiled-in firmware (see
        /// `FirmwareUpdate::Neighbours`).
        std::vector<std::filesystem::path> firmwareFolders = {};
        /// Opens a folder in the desktop's file manager; empty: nothing opens.
        std::function<void(const std::filesystem::path&)> revealFolder = {};
        /// Runs the app instrument's delayed Note Offs, off the main thread; null: the
        /// instrument keeps a serial queue of its own.
        Scheduler* noteOffs = nullptr;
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
    static constexpr double replyTimeout = 1.0;
    static constexpr int eventCapacity = 4096;
    static constexpr int telemetryCapacity = 512;
    static constexpr int monitorHistoryLimit = 2000;
    static constexpr double telemetryWindow = 10.0;
    static constexpr int telemetryMaxPoints = 1200;
    static constexpr int defaultTelemetryRateHz = 50;
    /// The stream rate the app instrument needs, and the one the hardware page asks for.
    static constexpr int instrumentTelemetryRateHz = 100;
    static constexpr int hardwareTelemetryRateHz = 10;
    /// Least seconds between two USB scans of the tick.
    static constexpr double usbScanInterval = 1.0;
    /// A sensor frame older than this (seconds) no longer counts for `hardware()`.
    static constexpr double hardwareFrameMaxAge = 2.0;
    /// What `midiError()` says when the chosen monitor source cannot be listened to.
    static constexpr std::string_view monitorSourceFailure =
        "Could not listen to the selected source.";

    /// Starts the model: creates the session, the feature objects (microphone test, firmware
    /// update, app instrument, sound editing, in that order) and the MIDI client "Veltoria" (a
    /// failure becomes `midiError()` and leaves the model without a client for the whole run),
    /// lists the endpoints (which may connect at once), starts the drive watch and, with
    /// `runTimer`, the tick. Never fails.
    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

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
    double clock() const { return clock_; }

    /// The Settings tab's main list (battery, hardware, Bluetooth) is on screen.
    bool hardwareVisible() const { return hardwareVisible_; }
    void setHardwareVisible(bool visible);

    /// The last USB scan for the instrument.
    const VeltoriaUSB::Scan& usb() const { return usb_; }

    /// What is known of the connected board: the hello while the session is ready, the newest
    /// sensor frame while under `hardwareFrameMaxAge` old, the USB scan, the microphone test
    /// and the device status. Rebuilt when one of these changes, before the change is
    /// announced.
    const HardwareSummary& hardware() const { return hardware_; }

    /// Raised by one after every call that changed the session's state.
    int sessionRevision() const { return sessionRevision_; }
    /// For views that call the session themselves: raises `sessionRevision()`.
    void raiseSessionRevision();

    /// The last strike seen in the instrument's notes.
    const std::optional<Hit>& lastHit() const { return lastHit_; }

    /// The selected main tab and the Settings navigation path.
    AppTab tab() const { return tab_; }
    void setTab(AppTab tab);
    const std::vector<SettingsPage>& settingsPath() const { return settingsPath_; }
    void setSettingsPath(std::vector<SettingsPage> path);

    // ---- User settings, read afresh at every use -----------------------------------------

    /// The user's settings, for views that keep a choice of their own (the Sensors tab's page).
    SettingsStore& settings() const { return settings_; }

    /// Whether the instrument is connected as soon as it is found; true unless a false is stored.
    bool autoConnect() const;
    /// Stores the switch and announces a change.
    void setAutoConnect(bool on);

    /// Why the settings could not be saved, set once when writes to them start failing (any
    /// setting, by any view or feature); the window shows it and clears it once read.
    const std::optional<std::string>& settingsError() const { return settingsError_; }
    void setSettingsError(std::optional<std::string> text);

    // ---- Feature objects, one per further subsystem, each with its own change signal ------

    MicTest& mic() { return *mic_; }
    const MicTest& mic() const { return *mic_; }
    FirmwareUpdate& firmware() { return *firmware_; }
    const FirmwareUpdate& firmware() const { return *firmware_; }
    AppInstrument& appInstrument() { return *appInstrument_; }
    const AppInstrument& appInstrument() const { return *appInstrument_; }
    SoundEditing& sound() { return *sound_; }
    const SoundEditing& sound() const { return *sound_; }

    // ---- Held objects and plain state ----------------------------------------------------

    /// The one configuration session, present for the whole run.
    ConfigSession& session() { return session_; }
    const ConfigSession& session() const { return session_; }
    /// The MIDI client; null for the whole run when creating it failed.
    MIDIClient* client() const { return client_.get(); }
    /// Every drained sensor frame, also while paused.
    const TelemetryModel& liveTelemetry() const { return liveTelemetry_; }
    /// Frames received when the sensors were paused.
    std::int64_t framesAtPause() const { return framesAtPause_; }
    const std::filesystem::path& baseFolder() const { return baseFolder_; }
    /// Seconds of the shared clock: the uptime the session and the tick use.
    double uptime() const;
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

    // ---- The main loop -------------------------------------------------------------------

    /// One run of the main loop: drains events and frames into the models, drives the session's
    /// time-outs, stream and status poll, watches USB and plays edits live. The timer runs it
    /// about 30 times a second; tests call it directly. A call from inside a tick does nothing.
    void tick();

signals:
    /// A published property was assigned or modified in place.
    void changed();

private:
    template <class T, class U> void publish(T& field, U&& value) {
        field = std::forward<U>(value);
        announce();
    }
    /// The model's own properties changed: announced now, or at the end of the open batch.
    void announce();
    /// Holds every announcement back until the returned batch ends.
    Announcements::Batch batch() { return Announcements::Batch(announcements_); }

    // Start-up
    void createFeatures(Services& services);
    void createClient(std::unique_ptr<MidiBackend> backend);
    void startTimer();
    bool sendToDevice(std::span<const std::uint8_t> bytes);

    // Tick steps
    void drainEvents();
    void drainTelemetry();
    void idleMonitor();
    std::optional<int> desiredTelemetryRate() const;
    void watchUSB();
    // The devices on USB, listed at most once per tick so that the tick's scans share one look
    // at the bus; outside the tick, listed afresh.
    const std::vector<UsbDevice>& usbDevices();
    bool soundEditorOpen() const;

    // Connection
    void listEndpoints();
    void applyMonitorSource();
    void configMessage(const std::vector<std::uint8_t>& bytes);
    // The client's input stopped for good: the failure becomes the MIDI error, and the
    // endpoints are listed again (a vanished service lists none, which ends the session).
    void inputStopped(const std::string& failure);
    void boardChanged();
    void disconnectIfDestinationGone();
    bool mayConnectAutomatically() const;

    // Device
    void noteHits(const std::vector<MIDIEvent>& events);
    void updateHardware();

    const Clock& clockService_;
    MainThread& mainThread_;
    SettingsStore& settings_;
    UsbRegistry& usbRegistry_;
    std::filesystem::path baseFolder_;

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
    AppTab tab_ = AppTab::home;
    std::vector<SettingsPage> settingsPath_;
    std::optional<std::string> settingsError_;

    // Plain state.
    TelemetryModel liveTelemetry_{telemetryWindow, telemetryMaxPoints};
    std::int64_t framesAtPause_ = 0;
    DeviceChangeDetector deviceChanges_;
    double lastUSBScan_ = 0;
    std::optional<std::vector<UsbDevice>> usbDevices_; // this tick's listing, once taken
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
    ConfigSession session_;

    // Announcements outlive the feature objects that report to them. The feature objects are
    // created in the start-up order and live for the whole run.
    Announcements announcements_;
    int publisher_ = 0;
    std::unique_ptr<MicTest> mic_;
    std::unique_ptr<FirmwareUpdate> firmware_;
    std::unique_ptr<AppInstrument> appInstrument_;
    std::unique_ptr<SoundEditing> sound_;

    // Reused between ticks so that draining does not allocate.
    std::vector<MIDIEvent> drainedEvents_;
    std::vector<TimedFrame> drainedFrames_;

    QTimer* timer_ = nullptr; // child of the model; never stopped
    bool ticking_ = false;
};

} // namespace veltoria
