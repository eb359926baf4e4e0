#include "app/model/app_model.h"

#include <QTimer>

#include <chrono>
#include <utility>

namespace veltoria {

namespace {

const std::string autoConnectKey = "autoConnect";

} // namespace

AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent), clockService_(services.clock), mainThread_(services.mainThread),
      settings_(services.settings), usbRegistry_(services.usbRegistry),
      baseFolder_(std::move(services.baseFolder)),
      session_(replyTimeout,
               [this](std::span<const std::uint8_t> bytes) { return link_->send(bytes); }) {
    publisher_ = announcements_.addPublisher([this] { emit changed(); });
    settings_.setWriteFailureHandler([this](const std::string& why) { setSettingsError(why); });
    // Start-up announces once, at its end.
    const auto held = batch();
    usbWatch_ = services.usbWatch;
    usbWatched_ = usbWatch_ != nullptr && usbWatch_->active();
    createFeatures(services);
    // Every sensor frame reaches the app instrument on the receive thread, before the tick
    // sees it.
    link_->openClient(
        [instrument = appInstrument_.get()](const TelemetryFrame& frame, double hostTime) {
            instrument->liveFrame(frame, hostTime);
        });

    // Whether or not the client exists: the first listing may already connect.
    link_->refreshEndpoints();
    firmware_->startDriveWatch();
    watchUSBChanges();

    if (services.runTimer) {
        startTimer();
    }
}

AppModel::~AppModel() {
    // The settings and the USB watch outlive the model.
    settings_.setWriteFailureHandler({});
    if (usbWatched_) {
        usbWatch_->watch({});
    }
    // The receive thread stops before the app instrument it feeds goes, and the instrument
    // switches its notes off while the MIDI service is still there.
    link_->closeClient();
}

void AppModel::createFeatures(Services& services) {
    // Each feature reaches the model only through its link. In the start-up order: the link to
    // the instrument, the microphone test, the carried firmware, the app instrument, then the
    // presets.
    const auto link = [this] {
        return FeatureLink{
            .uptime = [this] { return uptime(); },
            .hostTime = [this] { return link_->hostTime(); },
            .session = session_,
            .raiseSessionRevision = [this] { link_->raiseSessionRevision(); },
            .announcements = announcements_,
        };
    };
    link_ = std::make_unique<DeviceLink>(
        link(),
        DeviceLink::Neighbours{
            .midiBackend = std::move(services.midiBackend),
            .clock = clockService_,
            .mainThread = mainThread_,
            .usbRegistry = usbRegistry_,
            .usbDevices = [this]() -> const std::vector<UsbDevice>& { return usbDevices(); },
            .usbWatched = usbWatched_,
            .mayConnectAutomatically = [this] { return mayConnectAutomatically(); },
            .ownSourceID = [this] { return appInstrument_->appMIDISourceID(); },
            // The microphone stream is gone whenever the link starts afresh.
            .restarting = [this] { mic_->stopCapture(); },
            // A running microphone test is switched off first, while the instrument
            // can still be asked to stop sending.
            .disconnecting =
                [this] {
                    if (mic_->wanted()) {
                        mic_->setTest(false);
                    }
                },
            .acknowledged = [this](const std::optional<DeviceConfig>& before,
                                   const DeviceConfig& after,
                                   bool wasReady) { linkAcknowledged(before, after, wasReady); },
            .draft = [this]() -> const DeviceConfig& { return sound_->draft(); },
            .micOn = [this] { return mic_->wanted(); },
        });
    mic_ = std::make_unique<MicTest>(link(), MicTest::Neighbours{
                                                 .mainThread = mainThread_,
                                                 .scheduler = services.scheduler,
                                                 .audioOutput = services.audioOutput,
                                                 .usbRegistry = usbRegistry_,
                                             });
    firmware_ = std::make_unique<FirmwareUpdate>(
        link(),
        FirmwareUpdate::Neighbours{
            .veltoDetected = [this] { return link_->veltoDetected(); },
            .usbDevices = [this]() -> const std::vector<UsbDevice>& { return usbDevices(); },
            .baseFolder = baseFolder_,
            .mainThread = mainThread_,
            .worker = services.firmwareWorker,
            .volumes = services.volumes,
            .volumeWatch = services.volumeWatch,
            .firmwareFiles = std::move(services.firmwareFiles),
            .firmwareFolders = std::move(services.firmwareFolders),
            .imageWriter = std::move(services.firmwareImageWriter),
            .revealFolder = std::move(services.revealFolder),
            .usbWatched = usbWatched_,
        });
    appInstrument_ = std::make_unique<AppInstrument>(
        link(), AppInstrument::Neighbours{
                    .settings = settings_,
                    .refreshEndpoints = [this] { link_->refreshEndpoints(); },
                    .midiBackend = [this] { return link_->midiBackend(); },
                    .noteOffs = services.noteOffs,
                });
    sound_ = std::make_unique<SoundEditing>(link(), settings_, baseFolder_);
}

void AppModel::watchUSBChanges() {
    if (!usbWatched_) {
        return;
    }
    // The scans themselves wait for the tick, which keeps them at most once a second.
    usbWatch_->watch([this] {
        link_->usbChanged();
        firmware_->usbChanged();
    });
}

void AppModel::startTimer() {
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(std::chrono::milliseconds(1000) / 30);
    // The timer's event is itself a task of the main thread's loop, and the timer goes with the
    // model: each firing runs the tick at once, without a second turn of the loop.
    connect(timer_, &QTimer::timeout, this, &AppModel::tick);
    timer_->start();
}

double AppModel::uptime() const {
    return clockService_.now();
}

void AppModel::announce() {
    announcements_.changed(publisher_);
}

// ---- Window navigation -------------------------------------------------------------------

void AppModel::setTab(AppTab tab) {
    publish(tab_, tab);
}

void AppModel::setSettingsPath(std::vector<SettingsPage> path) {
    publish(settingsPath_, std::move(path));
}

// ---- User settings -----------------------------------------------------------------------

bool AppModel::autoConnect() const {
    return settings_.boolOr(autoConnectKey, true);
}

void AppModel::setAutoConnect(bool on) {
    settings_.setBool(autoConnectKey, on);
    announce();
}

void AppModel::setSettingsError(std::optional<std::string> text) {
    publish(settingsError_, std::move(text));
}

// ---- The rules that cross features -------------------------------------------------------

bool AppModel::mayConnectAutomatically() const {
    return autoConnect() || firmware_->waitsForBoard();
}

void AppModel::linkAcknowledged(const std::optional<DeviceConfig>& before,
                                const DeviceConfig& after, bool wasReady) {
    // In a ready session the draft follows only while it holds no unsent edits.
    const DeviceConfig& previous = before ? *before : after;
    if (!wasReady || sound_->draft() == previous) {
        sound_->setDraft(after);
    }
}

} // namespace veltoria
