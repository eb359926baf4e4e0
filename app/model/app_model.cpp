#include "app/model/app_model.h"

#include <QPointer>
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
               [this](std::span<const std::uint8_t> bytes) { return sendToDevice(bytes); }) {
    publisher_ = announcements_.addPublisher([this] { emit changed(); });
    settings_.setWriteFailureHandler([this](const std::string& why) { setSettingsError(why); });
    // The summary follows its inputs before anything is announced, so views read it current.
    announcements_.beforeRelease([this] { updateHardware(); });
    // Start-up announces once, at its end.
    const auto held = batch();
    createFeatures(services);
    createClient(std::move(services.midiBackend));

    // Whether or not the client exists: the first listing may already connect.
    refreshEndpoints();
    firmware_->startDriveWatch();

    if (services.runTimer) {
        startTimer();
    }
}

AppModel::~AppModel() {
    settings_.setWriteFailureHandler({}); // the settings outlive the model
    // The receive thread stops before the app instrument it feeds goes, and the instrument
    // switches its notes off while the MIDI service is still there.
    client_.reset();
    telemetryBuffer_.setListener({});
}

void AppModel::createFeatures(Services& services) {
    // Each feature reaches the model only through its link. In the start-up order: the
    // microphone test, the carried firmware, the app instrument, then the presets.
    const auto link = [this] {
        return FeatureLink{
            .uptime = [this] { return uptime(); },
            .hostTime = [this] { return hostTime(); },
            .session = session_,
            .raiseSessionRevision = [this] { raiseSessionRevision(); },
            .announcements = announcements_,
        };
    };
    mic_ = std::make_unique<MicTest>(link(), MicTest::Neighbours{
                                                 .mainThread = mainThread_,
                                                 .scheduler = services.scheduler,
                                                 .audioOutput = services.audioOutput,
                                                 .usbRegistry = usbRegistry_,
                                             });
    firmware_ = std::make_unique<FirmwareUpdate>(
        link(),
        FirmwareUpdate::Neighbours{
            .veltoDetected = [this] { return veltoDetected(); },
            .usbDevices = [this]() -> const std::vector<UsbDevice>& { return usbDevices(); },
            .baseFolder = baseFolder_,
            .mainThread = mainThread_,
            .worker = services.firmwareWorker,
            .volumes = services.volumes,
            .volumeWatch = services.volumeWatch,
            .firmwareFiles = std::move(services.firmwareFiles),
            .firmwareFolders = std::move(services.firmwareFolders),
            .revealFolder = std::move(services.revealFolder),
        });
    appInstrument_ = std::make_unique<AppInstrument>(
        link(), AppInstrument::Neighbours{
                    .settings = settings_,
                    .refreshEndpoints = [this] { refreshEndpoints(); },
                    .midiBackend = [this] { return backend_.get(); },
                    .noteOffs = services.noteOffs,
                });
    sound_ = std::make_unique<SoundEditing>(link(), settings_, baseFolder_);
}

void AppModel::createClient(std::unique_ptr<MidiBackend> backend) {
    backend_ = std::move(backend);
    if (!backend_) {
        return; // nothing to open: the model runs without MIDI, like after a failed creation
    }
    auto created = MIDIClient::create(clientName, events_, telemetryBuffer_, *backend_,
                                      clockService_, mainThread_);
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
    // Every sensor frame reaches the app instrument on the receive thread, before the tick
    // sees it.
    telemetryBuffer_.setListener(
        [instrument = appInstrument_.get()](const TelemetryFrame& frame, double hostTime) {
            instrument->liveFrame(frame, hostTime);
        });
}

bool AppModel::sendToDevice(std::span<const std::uint8_t> bytes) {
    if (!client_ || !configDestinationID_) {
        return false;
    }
    return client_->send(bytes, *configDestinationID_);
}

void AppModel::startTimer() {
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(std::chrono::milliseconds(1000) / 30);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Queued rather than run inline, and only while the model still exists when it runs.
        mainThread_.post([model = QPointer<AppModel>(this)] {
            if (model) {
                model->tick();
            }
        });
    });
    timer_->start();
}

double AppModel::uptime() const {
    return clockService_.now();
}

double AppModel::hostTime() const {
    return client_ ? client_->now() : clockService_.now();
}

void AppModel::announce() {
    announcements_.changed(publisher_);
}

// ---- Published properties ----------------------------------------------------------------

void AppModel::setMonitorSourceID(std::optional<std::int32_t> id) {
    const auto held = batch();
    publish(monitorSourceID_, id);
    applyMonitorSource();
}

void AppModel::setConfigSourceID(std::optional<std::int32_t> id) {
    const auto held = batch();
    if (id != configSourceID_) {
        // Still on the old ports, so that the requests to stop streaming reach the instrument.
        disconnectConfig();
    }
    publish(configSourceID_, id);
}

void AppModel::setConfigDestinationID(std::optional<std::int32_t> id) {
    const auto held = batch();
    if (id != configDestinationID_) {
        // Still on the old ports, so that the requests to stop streaming reach the instrument.
        disconnectConfig();
    }
    publish(configDestinationID_, id);
}

void AppModel::modifyMonitor(const std::function<void(MonitorModel&)>& change) {
    change(monitor_);
    announce();
}

void AppModel::setMonitorPaused(bool paused) {
    publish(monitorPaused_, paused);
}

void AppModel::setMonitorChannel(int channel) {
    publish(monitorChannel_, channel);
}

void AppModel::setSensorsVisible(bool visible) {
    publish(sensorsVisible_, visible);
}

void AppModel::setSensorsLive(bool live) {
    publish(sensorsLive_, live);
}

void AppModel::setSensorsPaused(bool paused) {
    const auto held = batch();
    if (paused) {
        // The published history stays frozen; the tick stops copying into it.
        framesAtPause_ = liveTelemetry_.framesReceived();
    } else {
        publish(telemetry_, liveTelemetry_);
    }
    publish(sensorsPaused_, paused);
}

void AppModel::setTelemetryRateHz(int rate) {
    publish(telemetryRateHz_, rate);
}

void AppModel::setHardwareVisible(bool visible) {
    publish(hardwareVisible_, visible);
}

void AppModel::raiseSessionRevision() {
    publish(sessionRevision_, sessionRevision_ + 1);
}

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

} // namespace veltoria
