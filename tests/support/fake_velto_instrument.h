#pragma once

#include "kit/link/device_config.h"
#include "kit/link/device_status.h"
#include "kit/link/firmware_version.h"
#include "kit/link/velto_protocol.h"
#include "kit/link/velto_reply.h"
#include "kit/platform/clock.h"
#include "kit/platform/scheduler.h"
#include "tests/support/velto_stream_frames.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace veltoria::test {

/// The instrument's side of the configuration protocol, bytes in and bytes out: it answers
/// requests from its own settings, actions, stream lease and status, streams sensor (and, in
/// multi-touch builds, touch) frames while a lease runs, and lets a test script faults.
///
/// Requests go in through `receive`; nothing is answered from inside that call. Each reply is
/// posted on the scheduler `replyLatency` (plus any scripted delay) later, stream frames one
/// period apart from then on, and each is handed to the sink when the scheduler runs it, stamped
/// with the clock's time; so a test drives it with `VirtualScheduler::advance`, and the sink may
/// call straight back into the session. Writes answer with their page as it now stands, restore
/// defaults with page 0, and the Bluetooth actions switch the flags of the status it reports.
/// All calls on one thread; the scheduler may outlive the instrument (late work is dropped).
class FakeVeltoInstrument {
public:
    using Bytes = std::vector<std::uint8_t>;
    using MessageType = VeltoProtocol::MessageType;
    /// Receives every message the instrument sends, with the time it left.
    using Sink = std::function<void(const Bytes& message, double time)>;

    /// Who the instrument is. The settings pages follow from the capabilities.
    struct Setup {
        int protocolVersion = 1;
        FirmwareVersion firmware{0, 5, 0};
        std::uint8_t variant = VeltoProtocol::variantIMU | VeltoProtocol::variantStatus;
        std::uint8_t capabilities = VeltoProtocol::capSetConfig | VeltoProtocol::capActions |
                                    VeltoProtocol::capPersistent | VeltoProtocol::capTelemetry |
                                    VeltoProtocol::capConfigPages | VeltoProtocol::capStrikes;
        int bootID = 1;
        int uptimeSeconds = 60;         // at construction; it grows with the clock
        int leaseSeconds = 4;           // granted with every stream acknowledgement
        int maxRateHz = 100;            // a faster stream is granted at this rate instead
        bool keepsStreamOnStop = false; // a stop is answered with the running rate, as if ignored
        double replyLatency = 0.010;
        DeviceStatus status = {};
    };

    /// What the sensor frames report besides the counters the instrument keeps itself.
    struct Sensors {
        std::uint8_t flags = 0x0B; // motion valid, calibrated, new sample
        int imuStateCode = 2;      // running
        int veltoStateCode = 5;    // not fitted
        std::array<int, 3> accelMg = {0, 0, 1000};
        std::array<int, 3> gyroDdps = {0, 0, 0};
        int pitchCdeg = 0;
        int rollCdeg = 0;
        int touchPos = 0;
        int touchSize = 0;
        int taps = 0;                    // the running tap counter, 14 bits
        std::vector<TouchPoint> touches; // sent in touch frames by multi-touch builds
    };

    FakeVeltoInstrument(const Clock& clock, Scheduler& scheduler, Sink sink, Setup setup);
    FakeVeltoInstrument(const Clock& clock, Scheduler& scheduler, Sink sink)
        : FakeVeltoInstrument(clock, scheduler, std::move(sink), Setup{}) {}

    /// One message from the application. Foreign or unframed bytes are ignored; a protocol
    /// message that breaks the rules is refused with the error code the firmware would send.
    void receive(std::span<const std::uint8_t> message);

    // --- Scripted faults: each applies once, to the next request of `request` type (any type
    // when none is given), in the order they were scripted; with `Times::always` it applies to
    // every such request from then on. ---

    enum class Times { once, always };

    /// The request takes effect but its reply is lost.
    void dropNextReply(std::optional<MessageType> request = std::nullopt);
    /// The reply leaves `seconds` later than usual.
    void delayNextReply(double seconds, std::optional<MessageType> request = std::nullopt);
    /// The reply carries `id` instead of the request's id.
    void answerNextWithID(std::uint8_t id, std::optional<MessageType> request = std::nullopt);
    /// The request is refused with `code` and `detail` and has no effect.
    void refuseNext(MessageType request, std::uint8_t code, std::uint8_t detail = 0,
                    Times times = Times::once);
    /// The request takes effect but is answered with a reply of type `reply`, whatever it
    /// asked: the hello, settings page 0, an acknowledgement of MIDI panic, a stream
    /// acknowledgement at the running rate, or the status.
    void answerNextWith(MessageType reply, std::optional<MessageType> request = std::nullopt,
                        Times times = Times::once);
    /// A settings read is answered with `page` instead of the page it asks for.
    void answerNextWithPage(int page, MessageType request = MessageType::getConfig);
    /// While lost, the stream sends only its touch frames (in multi-touch builds): the sensor
    /// frames they belong to never arrive.
    void loseSensorFrames(bool lost) { sensorFramesLost_ = lost; }
    /// While silent, requests are swallowed without effect or reply (a wrong or dead port).
    void setSilent(bool silent) { silent_ = silent; }
    /// Restarts with `bootID`: settings back to defaults, stream stopped, uptime from zero,
    /// and replies still on their way are lost.
    void restart(int bootID);

    /// Takes new firmware, as the board does after an update: it restarts with `bootID` and
    /// its hello reports `firmware` from then on.
    void install(FirmwareVersion firmware, int bootID) {
        setup_.firmware = firmware;
        restart(bootID);
    }

    void setStatus(const DeviceStatus& status) { setup_.status = status; }
    void setSensors(Sensors sensors) { sensors_ = std::move(sensors); }
    /// While set, each sensor frame reports what `source` gives for the time it leaves, as a
    /// board that moves between any two frames. An empty function stops that: later frames
    /// keep the last values until `setSensors` gives others.
    void setSensorSource(std::function<Sensors(double time)> source) {
        sensorSource_ = std::move(source);
    }

    // --- What the instrument holds ---

    const Setup& setup() const { return setup_; }
    std::set<int> pages() const { return identity().pages(); }
    const DeviceConfig& settings() const { return settings_; }
    int settingsGeneration() const { return generation_; }
    /// The granted stream rate; 0 while no lease runs.
    int streamRate() const;
    std::size_t sensorFramesSent() const { return framesSent_; }
    /// Every message `receive` was given, in order.
    const std::vector<Bytes>& requests() const { return requests_; }

private:
    struct Fault {
        enum class Kind { drop, delay, otherID, refuse, otherReply, otherPage };
        Kind kind;
        std::optional<MessageType> request; // none: the next request of any type
        double delay = 0;
        std::uint8_t id = 0;
        std::uint8_t code = 0;
        std::uint8_t detail = 0;
        MessageType reply = MessageType::helloReply;
        int page = 0;
        bool always = false;
    };

    VeltoReply::Hello identity() const;
    Bytes handle(MessageType type, std::uint8_t id, std::span<const std::uint8_t> payload);
    Bytes handleSetConfig(std::uint8_t id, std::span<const std::uint8_t> payload);
    Bytes handleAction(std::uint8_t id, std::span<const std::uint8_t> payload);
    Bytes handleTelemetry(MessageType type, std::uint8_t id, std::span<const std::uint8_t> payload);
    Bytes configReply(std::uint8_t id, int page) const;
    Bytes helloReply(std::uint8_t id) const;
    Bytes telemetryAck(std::uint8_t id, int rate) const;
    Bytes statusReply(std::uint8_t id) const;
    Bytes replyOfType(MessageType reply, std::uint8_t id) const;
    bool knows(VeltoParam param) const;
    std::optional<Fault> takeFault(MessageType type);
    void post(double delay, Bytes message);
    void grant(int rate);
    void scheduleFrame(double delay, std::uint64_t streamEpoch, int rate);
    void streamTick(std::uint64_t streamEpoch, int rate);
    void bumpGeneration();

    const Clock& clock_;
    Scheduler& scheduler_;
    Sink sink_;
    Setup setup_;
    Sensors sensors_;
    std::function<Sensors(double time)> sensorSource_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    DeviceConfig settings_;
    int generation_ = 0;
    double bootTime_ = 0;
    std::uint64_t bootEpoch_ = 0;
    bool silent_ = false;
    bool sensorFramesLost_ = false;
    std::vector<Fault> faults_;
    std::vector<Bytes> requests_;

    int streamRate_ = 0;
    double leaseEnd_ = 0;
    std::uint64_t streamEpoch_ = 0;
    int seq_ = 0;
    std::size_t framesSent_ = 0;
};

} // namespace veltoria::test
