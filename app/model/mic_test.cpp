#include "app/model/mic_test.h"

#include "kit/link/config_session.h"
#include "kit/link/velto_action.h"
#include "kit/link/veltoria_usb.h"

#include <utility>

namespace veltoria {

namespace {

/// Stands in for a missing audio output: every start fails, so playthrough stays silent.
class NoAudioOutput final : public AudioOutput {
public:
    Result<void> start(double) override { return Failure{"No audio output is set up."}; }
    Result<void> setSampleRate(double) override { return Failure{"No audio output is set up."}; }
    void push(std::span<const float>) override {}
    void stop() override {}
};

/// Stands in for a missing scheduler: delayed work is dropped.
class NoScheduler final : public Scheduler {
public:
    using Scheduler::post;
    void post(double, std::function<void()>) override {}
};

} // namespace

MicTest::MicTest(FeatureLink link, Neighbours neighbours, QObject* parent)
    : Feature(std::move(link), parent) {
    static NoAudioOutput silence;
    static NoScheduler never;
    const UsbRegistry& registry = neighbours.usbRegistry;
    capture_ = std::make_unique<MicCapture>(MicCapture::Services{
        .mainThread = neighbours.mainThread,
        .timers = neighbours.scheduler ? *neighbours.scheduler : never,
        .audio = neighbours.audioOutput ? *neighbours.audioOutput : silence,
        .findPcmPort = [&registry] { return findPcmPort(registry); },
    });
    capture_->setChangeHandler([this] { announce(); });
}

// Ends the reading (joining the reader thread) before the services it uses go.
MicTest::~MicTest() = default;

void MicTest::setTest(bool on) {
    // The capture's change and the revision are announced together, once both are made.
    const Announcements::Batch held(link().announcements);
    ConfigSession& session = link().session;
    capture_->setWanted(
        on, [&] { return session.perform(VeltoAction::startMic, uptime()); },
        [&] { session.perform(VeltoAction::stopMic, uptime()); });
    link().raiseSessionRevision();
}

void MicTest::setPlaythrough(bool on) {
    capture_->setPlaythrough(on);
}

void MicTest::stopCapture() {
    capture_->disconnect();
}

std::optional<std::string> MicTest::findPcmPort(const UsbRegistry& registry) {
    for (const HardwareSummary::Port& port : VeltoriaUSB::serialPorts(registry)) {
        if (port.role() == HardwareSummary::Port::Role::microphonePCM) {
            return port.path;
        }
    }
    return std::nullopt;
}

} // namespace veltoria
