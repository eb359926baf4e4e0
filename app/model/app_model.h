#pragma once

#include "app/model/announcements.h"
#include "app/model/app_instrument.h"
#include "app/model/device_link.h"
#include "app/model/firmware_update.h"
#include "app/model/mic_test.h"
#include "app/model/sound_editing.h"
#include "kit/firmware/bundled_firmware.h"
#include "kit/link/config_session.h"
#include "kit/link/device_config.h"
#include "kit/platform/audio_output.h"
#include "kit/platform/clock.h"
#include "kit/platform/main_thread.h"
#include "kit/platform/midi_backend.h"
#include "kit/platform/mounted_volumes.h"
#include "kit/platform/scheduler.h"
#include "kit/platform/settings_store.h"
#include "kit/platform/usb_registry.h"
#include "kit/platform/usb_watch.h"
#include "kit/platform/volume_watch.h"

#include <QObject>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

/// The application's one long-lived state object: starts the application's feature objects (the
/// link to the instrument, microphone test, firmware update, app instrument, sound editing) on
/// the services it is given, runs the 30 Hz tick, keeps the rules that cross features, and
/// publishes the window's navigation and the user's settings.
///
/// Everything here belongs to the main thread: every member function must be called there, and
/// the MIDI client's callbacks and the tick arrive there. Views read the published properties
/// of the model and of the feature objects they show and redraw on their `changed()` signals,
/// emitted after every assignment or in-place modification of a published property (also when
/// the value stays the same). Inside a batch of updates (the tick, an endpoint refresh, a
/// configuration message, connecting and disconnecting) the announcements of the model and of
/// its feature objects are held back and each is made once, at the end, when every property is
/// fully updated.
class AppModel final : public QObject {
    Q_OBJECT

public:
    /// What the model is built on; the application passes the real services, tests the fakes.
    /// A service added later gets a default (a null pointer, for which the feature that uses it
    /// stands idle), so that every place that builds the services keeps building.
    struct Services {
        /// The platform MIDI service the client opens; the link owns it from now on. Without
        /// one the link runs without a client, as after a failed creation.
        std::unique_ptr<MidiBackend> midiBackend;
        /// The one monotonic clock: the uptime of the session, the tick and live apply, and the
        /// MIDI host time.
        const Clock& clock;
        /// Where the MIDI client posts work for the main thread.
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
        /// Opens a folder in the desktop's file manager, answering whether a program took it;
        /// empty: nothing opens.
        std::function<bool(const std::filesystem::path&)> revealFolder = {};
        /// Runs the app instrument's delayed Note Offs, off the main thread; null: the
        /// instrument keeps a serial queue of its own.
        Scheduler* noteOffs = nullptr;
        /// Says when something on USB changed, so that the tick and the firmware update list
        /// the bus only then (and every `UsbWatch::missedChangeInterval` in case it missed one);
        /// null, or a watch that hears nothing: they list it every time their interval has
        /// passed. It must outlive the model.
        UsbWatch* usbWatch = nullptr;
        /// Writes the firmware image's file on the board's drive; empty: the system's write,
        /// sync and close. Tests give one that fails.
        FileWriter firmwareImageWriter = {};
    };

    /// Seconds the configuration session waits for a reply.
    static constexpr double replyTimeout = 1.0;

    /// Starts the model: creates the session, the feature objects (the link, microphone test,
    /// firmware update, app instrument, sound editing, in that order) and the link's MIDI client
    /// "Veltoria" (a failure becomes the link's `midiError()` and leaves it without a client for
    /// the whole run), lists the endpoints (which may connect at once), starts the drive watch
    /// and, with `runTimer`, the tick. Never fails.
    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // ---- Window navigation ---------------------------------------------------------------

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

    // ---- Feature objects, one per subsystem, each with its own change signal --------------

    DeviceLink& link() { return *link_; }
    const DeviceLink& link() const { return *link_; }
    MicTest& mic() { return *mic_; }
    const MicTest& mic() const { return *mic_; }
    FirmwareUpdate& firmware() { return *firmware_; }
    const FirmwareUpdate& firmware() const { return *firmware_; }
    AppInstrument& appInstrument() { return *appInstrument_; }
    const AppInstrument& appInstrument() const { return *appInstrument_; }
    SoundEditing& sound() { return *sound_; }
    const SoundEditing& sound() const { return *sound_; }

    // ---- The main loop -------------------------------------------------------------------

    /// One run of the main loop: drains events and frames into the link's models, drives the
    /// session's time-outs, stream and status poll, watches USB and plays edits live. The timer
    /// runs it about 30 times a second; tests call it directly. A call from inside a tick does
    /// nothing.
    void tick();

signals:
    /// A published property of the model itself was assigned or modified in place.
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
    void watchUSBChanges();
    void startTimer();
    double uptime() const;

    // The rules that cross features
    bool mayConnectAutomatically() const;
    void linkAcknowledged(const std::optional<DeviceConfig>& before, const DeviceConfig& after,
                          bool wasReady);
    std::optional<int> desiredTelemetryRate() const;
    // The devices on USB, listed at most once per tick so that the tick's scans share one look
    // at the bus; outside the tick, listed afresh.
    const std::vector<UsbDevice>& usbDevices();
    bool soundEditorOpen() const;

    const Clock& clockService_;
    MainThread& mainThread_;
    SettingsStore& settings_;
    UsbRegistry& usbRegistry_;
    std::filesystem::path baseFolder_;

    // Published state.
    AppTab tab_ = AppTab::home;
    std::vector<SettingsPage> settingsPath_;
    std::optional<std::string> settingsError_;

    // Plain state. With an active USB watch the bus is listed only after it heard a change.
    UsbWatch* usbWatch_ = nullptr;
    bool usbWatched_ = false;
    std::optional<std::vector<UsbDevice>> usbDevices_; // this tick's listing, once taken

    // Announcements outlive the session and the feature objects that report to them; the
    // session, which sends through the link, outlives every feature. The feature objects are
    // created in the start-up order and live for the whole run; the link, which holds the MIDI
    // service, goes last, so that the app instrument switches its notes off while the service
    // is still there.
    Announcements announcements_;
    int publisher_ = 0;
    ConfigSession session_;
    std::unique_ptr<DeviceLink> link_;
    std::unique_ptr<MicTest> mic_;
    std::unique_ptr<FirmwareUpdate> firmware_;
    std::unique_ptr<AppInstrument> appInstrument_;
    std::unique_ptr<SoundEditing> sound_;

    QTimer* timer_ = nullptr; // child of the model; never stopped
    bool ticking_ = false;
};

} // namespace veltoria
