// The MIDI client's receive path end to end: byte streams (turned into packets as the platform
// backend does) and raw packet runs on both input ports, well-formed frames and replies among
// them, and sends.
//
// What the client routes must equal what the routing rules make of the same runs decoded
// whole: every monitor message into the event buffer, every complete sensor frame and touch list
// of the configuration port into the telemetry buffer, every other protocol message to the main
// thread with its host time, nothing else. Sends go out only framed and 7-bit inside.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/velto_reply_bytes.h"
#include "kit/link/event_buffer.h"
#include "kit/link/midi_client.h"
#include "kit/link/monitor_model.h"
#include "kit/link/telemetry_buffer.h"
#include "kit/link/telemetry_frame.h"
#include "kit/link/telemetry_touches.h"
#include "kit/link/ump.h"
#include "kit/link/velto_codec.h"
#include "kit/platform/clock.h"
#include "kit/platform/main_thread.h"
#include "kit/platform/midi_backend.h"
#include "kit/platform/midi_bytes_to_ump.h"
#include "tests/support/capturing_midi_backend.h"
#include "tests/support/velto_stream_frames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace veltoria::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

constexpr int maxOperations = 200;
constexpr double clockTime = 4321.5; // what the client stamps packets without a time with

class FixedClock final : public Clock {
public:
    double now() const override { return clockTime; }
};

struct Posted {
    Bytes bytes;
    double hostTime = 0;
    bool operator==(const Posted&) const = default;
};

/// The routing rules applied to whole runs, filling buffers of the same kind as the client's.
class Reference {
public:
    Reference(int eventCapacity, int telemetryCapacity)
        : events(eventCapacity), telemetry(telemetryCapacity) {}

    void receive(MidiInputPort port, double hostTime, std::span<const std::uint32_t> words) {
        const double time = hostTime != 0 ? hostTime : clockTime;
        if (port == MidiInputPort::monitor) {
            std::vector<MIDIMessage> messages = monitor_.decode(words);
            if (!messages.empty()) {
                events.append(std::move(messages), time);
            }
            return;
        }
        for (const MIDIMessage& message : config_.decode(words)) {
            const auto* sysex = std::get_if<MIDIMessage::SysEx>(&message.value);
            if (sysex && !sysex->truncated) {
                route(sysex->bytes, time);
            }
        }
    }

    EventBuffer events;
    TelemetryBuffer telemetry;
    std::vector<Posted> posted;

private:
    void route(const Bytes& bytes, double time) {
        FUZZ_CHECK(bytes.size() <= static_cast<std::size_t>(MIDIClient::configMaxSysexBytes));
        if (!VeltoCodec::isVeltoSysEx(bytes)) {
            return;
        }
        if (TelemetryFrame::isTelemetry(bytes)) {
            if (const auto frame = TelemetryFrame::decode(bytes)) {
                telemetry.append(*frame, time);
            }
        } else if (TelemetryTouches::isTouches(bytes)) {
            if (const auto touches = TelemetryTouches::decode(bytes)) {
                telemetry.appendTouches(*touches);
            }
        } else {
            posted.push_back({bytes, time});
        }
    }

    UMPDecoder monitor_{MIDIClient::monitorMaxSysexBytes};
    UMPDecoder config_{MIDIClient::configMaxSysexBytes};
};

class ClientRun {
public:
    explicit ClientRun(FuzzInput& in)
        : in_(in), events_(in.range(1, 64)), telemetry_(in.range(1, 32)),
          reference_(events_.capacity(), telemetry_.capacity()), monitor_(in.range(1, 50)) {
        auto created = MIDIClient::create("Veltoria", events_, telemetry_, backend_, clock_, main_);
        FUZZ_CHECK(created.ok());
        client_ = std::move(created.value());
        client_->onConfigMessage = [this](const Bytes& bytes, double hostTime) {
            posted_.push_back({bytes, hostTime});
        };
    }

    void go() {
        for (int op = 0; op < maxOperations && !in_.empty(); ++op) {
            step();
        }
        drainAndCompare();
        // One line per shown event; checked once, as it is the costliest step.
        const std::string csv = monitor_.csv("port");
        FUZZ_CHECK(std::count(csv.begin(), csv.end(), '\n') ==
                   static_cast<std::ptrdiff_t>(monitor_.history.size()) + 1);
    }

private:
    MidiInputPort readPort() { return in_.flag() ? MidiInputPort::config : MidiInputPort::monitor; }

    double readHostTime() {
        // Half the packets come without a time stamp and are stamped on arrival.
        return in_.flag() ? 0 : (hostTime_ += in_.range(1, 100) / 1000.0);
    }

    void deliver(MidiInputPort port, const Words& words) {
        const double hostTime = readHostTime();
        backend_.receive(port, hostTime, words);
        reference_.receive(port, hostTime, words);
    }

    /// MIDI 1.0 bytes as the platform backend delivers them: converted per port, so a message
    /// may span several deliveries.
    void deliverBytes(MidiInputPort port, std::span<const std::uint8_t> bytes) {
        Words words;
        encoders_[port == MidiInputPort::config ? 1 : 0].feed(bytes, words);
        deliver(port, words);
    }

    /// A message of the instrument's: a sensor frame, a touch list or a reply, maybe cut short.
    Bytes instrumentMessage() {
        Bytes bytes;
        switch (in_.range(0, 2)) {
        case 0: {
            TelemetryFrame frame;
            frame.seq = in_.range(0, 7);
            frame.timeMs = in_.range(0, 0x1FFFFF);
            frame.flags = in_.byte();
            bytes = test::encodeSensorFrame(frame);
            break;
        }
        case 1: {
            std::vector<test::TouchPoint> touches(static_cast<std::size_t>(in_.range(0, 5)));
            for (test::TouchPoint& t : touches) {
                t = {in_.range(0, 0x3FFF), in_.range(0, 0x3FFF)};
            }
            bytes = test::encodeTouchFrame(in_.range(0, 7), touches);
            break;
        }
        default:
            bytes = encodeReply(readReply(in_, in_.byte()));
        }
        if (in_.range(0, 7) == 0) {
            bytes.resize(static_cast<std::size_t>(in_.range(0, static_cast<int>(bytes.size()))));
        }
        return bytes;
    }

    void send() {
        const Bytes bytes = in_.sized(70);
        backend_.accept = in_.range(0, 7) != 0;
        backend_.sent.clear();
        const bool framed =
            !bytes.empty() && bytes.size() <= 64 && bytes.front() == 0xF0 && bytes.back() == 0xF7;
        const bool ok = client_->send(bytes, in_.i32());
        FUZZ_CHECK(ok == (framed && backend_.accept));
        FUZZ_CHECK(backend_.sent.size() == (framed ? 1u : 0u));
        if (!backend_.sent.empty()) {
            const Bytes& out = backend_.sent.front();
            FUZZ_CHECK(out.size() == bytes.size() && out.front() == 0xF0 && out.back() == 0xF7);
            for (std::size_t i = 1; i + 1 < out.size() && i < bytes.size(); ++i) {
                FUZZ_CHECK(out[i] == (bytes[i] & 0x7F));
            }
        }
    }

    void connect() {
        backend_.accept = in_.flag();
        const std::optional<std::int32_t> id =
            in_.flag() ? std::nullopt : std::optional<std::int32_t>(in_.i32());
        const bool config = in_.flag();
        const bool ok = config ? client_->setConfigSource(id) : client_->setMonitorSource(id);
        FUZZ_CHECK(ok == backend_.accept);
        FUZZ_CHECK((config ? client_->configSource() : client_->monitorSource()) ==
                   (ok ? id : std::nullopt));
    }

    void step() {
        switch (in_.range(0, 5)) {
        case 0:
            deliverBytes(readPort(), in_.sized(80));
            break;
        case 1:
            deliverBytes(MidiInputPort::config, instrumentMessage());
            break;
        case 2: {
            Words words(static_cast<std::size_t>(in_.range(0, 24)));
            for (std::uint32_t& w : words) {
                w = in_.u32();
            }
            deliver(readPort(), words);
            break;
        }
        case 3:
            drainAndCompare();
            break;
        case 4:
            send();
            break;
        default:
            connect();
        }
    }

    void drainAndCompare() {
        main_.drain();
        FUZZ_CHECK(posted_ == reference_.posted);
        posted_.clear();
        reference_.posted.clear();

        const EventBuffer::Drained events = events_.drain();
        const EventBuffer::Drained expectedEvents = reference_.events.drain();
        FUZZ_CHECK(events.events == expectedEvents.events);
        FUZZ_CHECK(events.dropped == expectedEvents.dropped);
        const long long total = monitor_.total;
        monitor_.apply(events.events, events.dropped);
        FUZZ_CHECK(monitor_.total == total + static_cast<long long>(events.events.size()));
        FUZZ_CHECK(monitor_.history.size() <= static_cast<std::size_t>(monitor_.historyLimit));

        const TelemetryBuffer::Drained frames = telemetry_.drain();
        const TelemetryBuffer::Drained expectedFrames = reference_.telemetry.drain();
        FUZZ_CHECK(frames.items == expectedFrames.items);
        FUZZ_CHECK(frames.dropped == expectedFrames.dropped);
    }

    FuzzInput& in_;
    FixedClock clock_;
    MainQueue main_;
    test::CapturingMidiBackend backend_;
    EventBuffer events_;
    TelemetryBuffer telemetry_;
    Reference reference_;
    MonitorModel monitor_;
    std::array<MidiBytesToUmp, 2> encoders_;
    std::vector<Posted> posted_;
    double hostTime_ = 100;
    std::unique_ptr<MIDIClient> client_;
};

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    veltoria::fuzz::FuzzInput in(data, size);
    veltoria::fuzz::ClientRun(in).go();
    return 0;
}
