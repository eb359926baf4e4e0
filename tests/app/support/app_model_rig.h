#pragma once

#include "app/model/app_model.h"
#include "kit/link/velto_protocol.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/fake_usb_registry.h"
#include "tests/support/fake_velto_instrument.h"
#include "tests/support/fake_volumes.h"
#include "tests/support/loopback_midi_backend.h"
#include "tests/support/memory_settings_store.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/velto_stream_frames.h"
#include "tests/support/virtual_time.h"
#include "tests/support/waitable_main_queue.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltoria::test {

/// What the event loop's next turn does for the views: runs the refreshes that the model's
/// announcements queued for views on screen.
inline void settle() {
    QCoreApplication::sendPostedEvents();
}

/// The central model on the loopback backend, in virtual time, with the fake instrument
/// attached as the device "Veltoria" (port 1: source 100, destination 102; port 2: source 101,
/// destination 103). A test arranges the setup, calls `start()` and then moves time with
/// `step()`/`run()`, each step being one timer period: the instrument's replies and frames go
/// out, the main queue runs (setup changes, configuration messages) and the model ticks.
class AppModelRig {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr std::int32_t port1Source = 100;
    static constexpr std::int32_t port2Source = 101;
    static constexpr std::int32_t port1Destination = 102;
    static constexpr std::int32_t port2Destination = 103;
    static constexpr double period = 1.0 / 30.0;

    /// One request the instrument was sent, with when it arrived.
    struct Request {
        double time;
        Bytes bytes;
        VeltoProtocol::MessageType type() const {
            return static_cast<VeltoProtocol::MessageType>(bytes.size() > 5 ? bytes[5] : 0);
        }
    };

    explicit AppModelRig(FakeVeltoInstrument::Setup setup = {})
        : ownedBackend(std::make_unique<LoopbackMidiBackend>()), backend(*ownedBackend),
          device(
              clock, scheduler,
              [this](const Bytes& message, double time) {
                  backend.injectBytes(port2Source, message, time);
              },
              std::move(setup)) {
        backend.setResponder(port2Destination, [this](std::span<const std::uint8_t> bytes) {
            requests.push_back({clock.now(), Bytes(bytes.begin(), bytes.end())});
            device.receive(bytes);
        });
    }

    /// Builds the model the way the application does, without the timer. The firmware
    /// update's file work and the instrument's Note Offs run on the rig's scheduler, so each
    /// step moves an install on by one stage, unless a test gives them a queue of their own.
    void start(bool runTimer = false) {
        if (baseFolder.empty()) {
            ownFolder.emplace("veltoria-rig");
            baseFolder = ownFolder->path();
        }
        model = std::make_unique<AppModel>(AppModel::Services{
            .midiBackend = std::move(ownedBackend),
            .clock = clock,
            .mainThread = main,
            .settings = settings,
            .usbRegistry = usb,
            .baseFolder = baseFolder,
            .runTimer = runTimer,
            .scheduler = &scheduler,
            .audioOutput = &audio,
            .firmwareWorker = firmwareWorker != nullptr ? firmwareWorker : &scheduler,
            .volumes = &volumes,
            .volumeWatch = &volumeWatch,
            .firmwareFiles = firmwareFiles,
            .firmwareFolders = firmwareFolders,
            .revealFolder =
                [this](const std::filesystem::path& folder) {
                    revealed.push_back(folder);
                    return folderOpens;
                },
            .noteOffs = noteOffs != nullptr ? noteOffs : &scheduler,
            .usbWatch = usbWatch,
            .firmwareImageWriter = firmwareImageWriter,
        });
    }

    /// Lays out the instrument's MIDI device; the setup change reaches the model on the next step.
    int plugInMIDI(std::optional<std::string> driverOwner = std::nullopt) {
        midiHandle = backend.addDevice(
            LoopbackDevice::twoPort("Veltoria", port1Source, std::move(driverOwner)));
        return midiHandle;
    }

    /// Puts the instrument on USB under a registry entry id; a new id is a re-plug.
    void plugInUSB(std::uint64_t entryID) {
        usb.deviceList = {UsbDevice{entryID, 0x1209, 3, "Veltoria"}};
    }

    /// Puts the instrument on USB under a registry entry id with its microphone's PCM serial
    /// port at `path` (USB interface 5).
    void plugInUSB(std::uint64_t entryID, const std::string& pcmPath) {
        plugInUSB(entryID);
        usb.portList = {UsbSerialPort{pcmPath, entryID, 0x1209, 3, 5}};
    }

    /// One timer period, and the event-loop turn after it in which the views catch up.
    void step() {
        scheduler.advance(period);
        main.drain();
        model->tick();
        settle();
    }

    /// Ticks for `seconds` of virtual time.
    void run(double seconds) {
        const long steps = std::lround(seconds / period);
        for (long i = 0; i < steps; ++i) {
            step();
        }
    }

    /// Plugs the instrument in, starts the model and lets the handshake finish.
    void startConnected() {
        plugInMIDI();
        start();
        run(0.5);
    }

    ConfigSession::Phase::Kind phase() const { return model->link().session().phase().kind; }

    /// How many requests of `type` the instrument was sent.
    int count(VeltoProtocol::MessageType type) const {
        int n = 0;
        for (const Request& r : requests) {
            n += r.type() == type ? 1 : 0;
        }
        return n;
    }

    /// How many requests for `action` the instrument was sent.
    int actionsSent(VeltoAction action) const {
        int n = 0;
        for (const Request& r : requests) {
            const bool match = r.type() == VeltoProtocol::MessageType::action &&
                               r.bytes.size() > 8 && r.bytes[7] == rawValue(action);
            n += match ? 1 : 0;
        }
        return n;
    }

    /// Sends MIDI bytes from the instrument's port 1, as its notes arrive.
    void play(const Bytes& bytes) { backend.injectBytes(port1Source, bytes, clock.now()); }

    /// Sends `n` sensor frames from the instrument's port 2, as a stream would.
    void sendFrames(int n) {
        for (int i = 0; i < n; ++i) {
            TelemetryFrame f;
            f.seq = nextSeq;
            f.timeMs = nextSeq * 20;
            f.flags = 0x0B;
            ++nextSeq;
            backend.injectBytes(port2Source, encodeSensorFrame(f), clock.now());
        }
    }

    VirtualClock clock{1000.0};
    VirtualScheduler scheduler{clock};
    WaitableMainQueue main;
    MemorySettingsStore settings;
    FakeUsbRegistry usb;
    /// Hears the changes on USB; none: the model lists the bus at every interval. It must
    /// outlive the model, as the application's does: declared before the rig.
    UsbWatch* usbWatch = nullptr;
    FakeAudioOutput audio;
    /// Where the model keeps its files; tests may point it at a folder of theirs before
    /// `start()`. Left empty, `start()` makes a folder of the rig's own, so that what one test
    /// saves (presets, backups) is neither seen by another nor left behind.
    std::filesystem::path baseFolder;
    FakeMountedVolumes volumes;
    FakeVolumeWatch volumeWatch;
    /// The carried firmware's files; empty: the build carries none.
    BundledFirmware::FileReader firmwareFiles;
    /// The firmware folders on disk looked in after it.
    std::vector<std::filesystem::path> firmwareFolders;
    /// Writes the firmware image on the drive; empty: the system's write, sync and close.
    FileWriter firmwareImageWriter;
    /// The folders the model opened in the file manager.
    std::vector<std::filesystem::path> revealed;
    /// Whether a program takes the folders asked to be opened, as a desktop's file manager does.
    bool folderOpens = true;
    /// Where the firmware update's file work and the instrument's Note Offs run instead of the
    /// rig's scheduler (a real queue, on a thread of its own), set before `start()`.
    Scheduler* firmwareWorker = nullptr;
    Scheduler* noteOffs = nullptr;

private:
    std::unique_ptr<LoopbackMidiBackend> ownedBackend; // until the model takes it
    std::optional<TemporaryFolder> ownFolder; // declared before the model: removed after it

public:
    LoopbackMidiBackend& backend; // owned by the model once started
    FakeVeltoInstrument device;
    std::vector<Request> requests;
    int midiHandle = 0;
    int nextSeq = 1;
    std::unique_ptr<AppModel> model;
};

} // namespace veltoria::test
