#include "app/model/app_model.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <utility>

namespace veltoria {

namespace {

const std::string autoConnectKey = "autoConnect";
const std::string liveApplyKey = "liveApply";

} // namespace

AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent), clockService_(services.clock), mainThread_(services.mainThread),
      settings_(services.settings), usbRegistry_(services.usbRegistry),
      baseFolder_(std::move(services.baseFolder)),
      session_(replyTimeout,
               [this](std::span<const std::uint8_t> bytes) { return sendToDevice(bytes); }) {
    // The carried firmware is loaded here, then the instrument preferences build the app
    // instrument's runner, then the two preset stores under "Velto/" in the base folder are read.

    createClient(std::move(services.midiBackend));

    // Whether or not the client exists: the first listing may already connect.
    refreshEndpoints();
    // The drive watch for bootloader drives starts here.

    if (services.runTimer) {
        startTimer();
    }
}

AppModel::~AppModel() = default;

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
    // The app instrument's runner becomes the telemetry buffer's listener here.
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

// ---- Published properties ----------------------------------------------------------------

void AppModel::setMonitorSourceID(std::optional<std::int32_t> id) {
    publish(monitorSourceID_, id);
    applyMonitorSource();
}

void AppModel::setConfigSourceID(std::optional<std::int32_t> id) {
    const bool differs = id != configSourceID_;
    publish(configSourceID_, id);
    if (differs) {
        disconnectConfig();
    }
}

void AppModel::setConfigDestinationID(std::optional<std::int32_t> id) {
    const bool differs = id != configDestinationID_;
    publish(configDestinationID_, id);
    if (differs) {
        disconnectConfig();
    }
}

void AppModel::modifyMonitor(const std::function<void(MonitorModel&)>& change) {
    change(monitor_);
    emit changed();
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
    publish(sensorsPaused_, paused);
    if (paused) {
        // The published history stays frozen; the tick stops copying into it.
        framesAtPause_ = liveTelemetry_.framesReceived();
    } else {
        publish(telemetry_, liveTelemetry_);
    }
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

void AppModel::setDraft(const DeviceConfig& draft) {
    if (draft != draft_) {
        draftChangedAt_ = uptime();
    }
    publish(draft_, draft);
}

void AppModel::setEditing(EditTarget target) {
    publish(editing_, std::move(target));
}

void AppModel::setInstrumentVisible(bool visible) {
    publish(instrumentVisible_, visible);
}

void AppModel::setShowInstrument(bool show) {
    publish(showInstrument_, show);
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
    emit changed();
}

bool AppModel::liveApply() const {
    return settings_.boolOr(liveApplyKey, true);
}

void AppModel::setLiveApply(bool on) {
    settings_.setBool(liveApplyKey, on);
    emit changed();
}

// ---- Neighbours that join later ----------------------------------------------------------

bool AppModel::appMIDIOn() const {
    return false; // the application's virtual MIDI source arrives with the app instrument
}

bool AppModel::installWaitsForBoard() const {
    return false; // the firmware install state arrives with the firmware update
}

bool AppModel::micWanted() const {
    return false; // the microphone capture arrives with the live diagnostics
}

void AppModel::stopMicTest() {
    // The microphone capture's disconnect (which sends nothing to the instrument) goes here.
}

} // namespace veltoria
