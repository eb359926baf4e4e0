/*
 * Simulates the instrument's side of the configuration protocol. receive logs every message and
 * ignores anything that is not a whole 7-bit message of this protocol. It refuses bad frames, then
 * hands the request to handle, whose handlers change settings, generation and stream state and
 * build the reply. Faults queued by the test are matched to each request type and can refuse,
 * drop, delay or rewrite that reply. post schedules each reply on the scheduler and drops it if
 * the fake is gone or has restarted. A granted telemetry rate starts a chain of scheduled
 * streamTick calls that emit frames until the lease ends or streamEpoch_ changes.
 */
#include "tests/support/fake_velto_instrument.h"

#include "kit/link/velto_action.h"
#include "kit/link/velto_codec.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace veltoria::test {
namespace {

using MessageType = VeltoProtocol::MessageType;
using Bytes = std::vector<std::uint8_t>;

// Keeps the low seven bits so that bytes inside System Exclusive stay below 0x80; for example, 200
// becomes 72.
std::uint8_t low7(int value) {
    return static_cast<std::uint8_t>(value & 0x7F);
}

// Writes a 14-bit value as its high and then its low seven bits; for example, 300 gives 2 and 44,
// and bits above 14 are lost.
void putU14(Bytes& out, int value) {
    out.push_back(low7(value >> 7));
    out.push_back(low7(value));
}

// receive and the otherID fault rely on the header putting the type at byte 5 and the id at byte
// 6, with the payload starting at byte 7.
Bytes frame(MessageType type, std::uint8_t id, const Bytes& payload) {
    Bytes out = VeltoCodec::header(type, id);
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(VeltoProtocol::sysExEnd);
    return out;
}

// The detail is masked to seven bits like every other byte of the payload.
Bytes errorReply(std::uint8_t id, VeltoErrorCode code, int detail = 0) {
    return frame(MessageType::error, id, {rawValue(code), low7(detail)});
}

// A System Exclusive message of this protocol, 7-bit inside; anything else is someone else's
// traffic and is not answered.
bool isWholeMessage(std::span<const std::uint8_t> message) {
    if (message.size() < static_cast<std::size_t>(VeltoProtocol::minMessageLength) ||
        !VeltoCodec::isVeltoSysEx(message) || message.back() != VeltoProtocol::sysExEnd) {
        return false;
    }
    // Only the bytes between the first byte and the end byte are checked here; the end byte was
    // checked above.
    const auto inside = message.subspan(1, message.size() - 2);
    return std::none_of(inside.begin(), inside.end(), [](std::uint8_t b) { return b >= 0x80; });
}

// Why the firmware refuses a whole message before looking at its type's payload, if it does.
std::optional<VeltoErrorCode> frameRefusal(std::span<const std::uint8_t> message) {
    if (message.size() > static_cast<std::size_t>(VeltoProtocol::maxMessageLength)) {
        return VeltoErrorCode::tooLong;
    }
    if (message[4] != VeltoProtocol::version) {
        return VeltoErrorCode::badVersion;
    }
    const std::optional<MessageType> type = VeltoProtocol::messageType(message[5]);
    // This comparison relies on every request type's raw value being no greater than getStatus's.
    if (!type || VeltoProtocol::rawValue(*type) > VeltoProtocol::rawValue(MessageType::getStatus)) {
        return VeltoErrorCode::unknownType; // unknown, or a reply or stream type
    }
    return std::nullopt;
}

} // namespace

// bootTime_ is set back by uptimeSeconds, so identity reports that uptime at construction and
// counts on from there; for example, uptime 10 at now 100 gives bootTime_ 90.
FakeVeltoInstrument::FakeVeltoInstrument(const Clock& clock, Scheduler& scheduler, Sink sink,
                                         Setup setup)
    : clock_(clock), scheduler_(scheduler), sink_(std::move(sink)), setup_(std::move(setup)),
      bootTime_(clock.now() - setup_.uptimeSeconds) {
}

// --- Faults ---

void FakeVeltoInstrument::dropNextReply(std::optional<MessageType> request) {
    // Faults queue in the order the test adds them; each needs a matching request type, or none,
    // to apply.
    faults_.push_back({Fault::Kind::drop, request});
}

void FakeVeltoInstrument::delayNextReply(double seconds, std::optional<MessageType> request) {
    faults_.push_back({Fault::Kind::delay, request, seconds});
}

void FakeVeltoInstrument::answerNextWithID(std::uint8_t id, std::optional<MessageType> request) {
    faults_.push_back({Fault::Kind::otherID, request, 0, id});
}

void FakeVeltoInstrument::refuseNext(MessageType request, std::uint8_t code, std::uint8_t detail,
                                     Times times) {
    Fault fault{Fault::Kind::refuse, request, 0, 0, code, detail};
    // An always fault is never erased, so it applies to every matching request from then on.
    fault.always = times == Times::always;
    faults_.push_back(fault);
}

void FakeVeltoInstrument::answerNextWith(MessageType reply, std::optional<MessageType> request,
                                         Times times) {
    Fault fault{Fault::Kind::otherReply, request};
    fault.reply = reply;
    fault.always = times == Times::always;
    faults_.push_back(fault);
}

void FakeVeltoInstrument::answerNextWithPage(int page, MessageType request) {
    Fault fault{Fault::Kind::otherPage, request};
    fault.page = page;
    faults_.push_back(fault);
}

std::optional<FakeVeltoInstrument::Fault> FakeVeltoInstrument::takeFault(MessageType type) {
    // The first match wins, so an earlier fault with no request type shadows later faults for a
    // specific type.
    const auto found = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) {
        return !f.request || *f.request == type;
    });
    if (found == faults_.end()) {
        return std::nullopt;
    }
    Fault fault = *found;
    if (!fault.always) {
        faults_.erase(found);
    }
    return fault;
}

// Raising bootEpoch_ discards every reply posted before the restart, and raising streamEpoch_ ends
// the running frame chain at its next tick.
void FakeVeltoInstrument::restart(int bootID) {
    setup_.bootID = bootID;
    bootTime_ = clock_.now();
    ++bootEpoch_;
    settings_ = DeviceConfig();
    generation_ = 0;
    streamRate_ = 0;
    ++streamEpoch_;
}

// --- Requests ---

void FakeVeltoInstrument::receive(std::span<const std::uint8_t> message) {
    // Messages are logged before any check, so ignored and refused ones are recorded too.
    requests_.emplace_back(message.begin(), message.end());
    if (silent_ || !isWholeMessage(message)) {
        return;
    }
    const std::uint8_t id = message[6];
    // Frame refusals are answered before faults are looked up, so they use up no scripted fault.
    if (const std::optional<VeltoErrorCode> refused = frameRefusal(message)) {
        post(setup_.replyLatency, errorReply(id, *refused));
        return;
    }
    const MessageType type = *VeltoProtocol::messageType(message[5]);
    const std::optional<Fault> fault = takeFault(type);
    // A refuse fault replaces the request entirely: handle is never called, so the request changes
    // nothing.
    if (fault && fault->kind == Fault::Kind::refuse) {
        post(setup_.replyLatency,
             frame(MessageType::error, id, {low7(fault->code), low7(fault->detail)}));
        return;
    }
    // The request takes effect even when a scripted fault loses or delays its reply.
    Bytes reply = handle(type, id, message.subspan(7, message.size() - 8));
    double delay = setup_.replyLatency;
    if (fault && fault->kind == Fault::Kind::drop) {
        return;
    }
    if (fault && fault->kind == Fault::Kind::delay) {
        delay += fault->delay;
    }
    // Only the id byte of the real reply is replaced.
    if (fault && fault->kind == Fault::Kind::otherID) {
        reply[6] = low7(fault->id);
    }
    if (fault && fault->kind == Fault::Kind::otherReply) {
        // replyOfType and configReply read state after handle ran, so a setConfig answered this
        // way already shows the new values.
        reply = replyOfType(fault->reply, id);
    }
    if (fault && fault->kind == Fault::Kind::otherPage) {
        reply = configReply(id, fault->page);
    }
    post(delay, std::move(reply));
}

FakeVeltoInstrument::Bytes FakeVeltoInstrument::handle(MessageType type, std::uint8_t id,
                                                       std::span<const std::uint8_t> payload) {
    const VeltoReply::Hello self = identity();
    switch (type) {
    case MessageType::hello:
        // Exactly one payload byte is required; its value is not used here.
        if (payload.size() != 1) {
            return errorReply(id, VeltoErrorCode::badLength);
        }
        return helloReply(id);
    case MessageType::getConfig: {
        // Without a page the firmware answers with its first page; a page it lacks, or any
        // longer payload, is a malformed request for it.
        const int page = payload.empty() ? 0 : payload[0];
        if (payload.size() > 1 || !self.pages().contains(page)) {
            return errorReply(id, VeltoErrorCode::badLength);
        }
        return configReply(id, page);
    }
    case MessageType::setConfig:
        return handleSetConfig(id, payload);
    case MessageType::action:
        return handleAction(id, payload);
    case MessageType::telemetryStart:
    case MessageType::telemetryStop:
        return handleTelemetry(type, id, payload);
    case MessageType::getStatus: {
        // Missing status support is reported as unknownType before the payload is looked at.
        if (!self.supportsStatus()) {
            return errorReply(id, VeltoErrorCode::unknownType);
        }
        if (!payload.empty()) {
            return errorReply(id, VeltoErrorCode::badLength);
        }
        return statusReply(id);
    }
    default:
        return errorReply(id, VeltoErrorCode::unknownType);
    }
}

// A parameter is known when its page is one of the fake's pages.
bool FakeVeltoInstrument::knows(VeltoParam param) const {
    return pages().contains(page(param));
}

FakeVeltoInstrument::Bytes
FakeVeltoInstrument::handleSetConfig(std::uint8_t id, std::span<const std::uint8_t> payload) {
    if (!(setup_.capabilities & VeltoProtocol::capSetConfig)) {
        return errorReply(id, VeltoErrorCode::unknownType);
    }
    // The payload is triples of parameter number and a 14-bit value in two 7-bit bytes; an empty
    // payload, a partial triple or more than maxSetParams triples is badLength.
    if (payload.empty() || payload.size() % 3 != 0 ||
        payload.size() > 3u * VeltoProtocol::maxSetParams) {
        return errorReply(id, VeltoErrorCode::badLength);
    }
    // The whole request is checked before any value is taken, so a refusal changes nothing.
    std::bitset<64> seen;
    std::vector<ParamValue> writes;
    for (std::size_t i = 0; i + 3 <= payload.size(); i += 3) {
        const int number = payload[i];
        const std::optional<VeltoParam> param = VeltoParams::fromRaw(number);
        if (!param || !knows(*param)) {
            return errorReply(id, VeltoErrorCode::unknownParam, number);
        }
        // The bitset is indexed by the raw parameter number, so a second entry for the same
        // parameter is refused.
        if (seen.test(static_cast<std::size_t>(number))) {
            return errorReply(id, VeltoErrorCode::duplicateParam, number);
        }
        seen.set(static_cast<std::size_t>(number));
        // For example, bytes 3 and 5 give 3 × 128 + 5 = 389.
        const int value = payload[i + 1] * 128 + payload[i + 2];
        // A value that needs strikes counts as out of range when the identity lacks strike
        // support.
        if (!accepts(*param, value) ||
            (requiresStrikes(*param, value) && !identity().supportsStrikes())) {
            return errorReply(id, VeltoErrorCode::outOfRange, number);
        }
        writes.emplace_back(*param, value);
    }
    for (const auto& [param, value] : writes) {
        settings_.set(param, value);
    }
    // The generation rises once per accepted request, however many parameters it set, and the
    // reply shows the page of the first one written.
    bumpGeneration();
    return configReply(id, page(writes.front().first));
}

FakeVeltoInstrument::Bytes
FakeVeltoInstrument::handleAction(std::uint8_t id, std::span<const std::uint8_t> payload) {
    if (!(setup_.capabilities & VeltoProtocol::capActions)) {
        return errorReply(id, VeltoErrorCode::unknownType);
    }
    if (payload.size() != 1) {
        return errorReply(id, VeltoErrorCode::badLength);
    }
    const VeltoReply::Hello self = identity();
    const std::optional<VeltoAction> action = VeltoActions::fromRaw(payload[0]);
    // An action the identity does not offer is refused exactly like an unknown byte:
    // unknownAction, with the raw byte as detail.
    const bool offered = action && (!needsConfigPages(*action) || self.supportsConfigPages()) &&
                         (!needsBoard(*action) || self.canEnterBootloader()) &&
                         (!needsMicrophone(*action) || self.hasMicrophone()) &&
                         (!needsBluetooth(*action) || self.hasBLEMIDI());
    if (!offered) {
        return errorReply(id, VeltoErrorCode::unknownAction, payload[0]);
    }
    switch (*action) {
    case VeltoAction::restoreDefaults:
        // Answered with the first page as it now stands; the other pages are read back.
        settings_ = DeviceConfig();
        bumpGeneration();
        return configReply(id, 0);
    case VeltoAction::bluetoothDiscoverableOn:
    case VeltoAction::bluetoothDiscoverableOff:
        // Kept in setup_.status so that a later getStatus reports the change.
        setup_.status.discoverable = *action == VeltoAction::bluetoothDiscoverableOn;
        break;
    case VeltoAction::bluetoothMIDIOn:
    case VeltoAction::bluetoothMIDIOff:
        setup_.status.bluetoothMIDI = *action == VeltoAction::bluetoothMIDIOn;
        break;
    default:
        break;
    }
    // Offered actions other than restoreDefaults get only an acknowledgement naming the action.
    return frame(MessageType::actionAck, id, {rawValue(*action)});
}

FakeVeltoInstrument::Bytes
FakeVeltoInstrument::handleTelemetry(MessageType type, std::uint8_t id,
                                     std::span<const std::uint8_t> payload) {
    if (!identity().supportsTelemetry()) {
        return errorReply(id, VeltoErrorCode::unknownType);
    }
    if (type == MessageType::telemetryStop) {
        if (!payload.empty()) {
            return errorReply(id, VeltoErrorCode::badLength);
        }
        // With keepsStreamOnStop set, a stop during a live lease is acknowledged with the current
        // rate, and the frame chain keeps running.
        if (setup_.keepsStreamOnStop && streamRate() != 0) {
            return telemetryAck(id, streamRate());
        }
        streamRate_ = 0;
        // The new epoch makes the pending tick return without sending.
        ++streamEpoch_;
        return telemetryAck(id, 0);
    }
    if (payload.size() != 1) {
        return errorReply(id, VeltoErrorCode::badLength);
    }
    const int rate = payload[0];
    // Rates from 1 to 100 are accepted, and the grant is capped at maxRateHz; for example, a
    // request for 50 with a maximum of 30 is acknowledged as 30.
    if (rate < 1 || rate > 100) {
        return errorReply(id, VeltoErrorCode::outOfRange);
    }
    const int granted = std::min(rate, setup_.maxRateHz);
    grant(granted);
    return telemetryAck(id, granted);
}

// --- Replies ---

VeltoReply::Hello FakeVeltoInstrument::identity() const {
    VeltoReply::Hello h;
    h.protocolVersion = setup_.protocolVersion;
    h.firmware = setup_.firmware;
    h.variant = setup_.variant;
    h.capabilities = setup_.capabilities;
    h.maxMessageLength = VeltoProtocol::maxMessageLength;
    h.paramCount = static_cast<int>(VeltoParams::allCases.size());
    // Whole seconds, rounded down; for example, 12.7 seconds since boot reports 12.
    h.uptimeSeconds = static_cast<int>(std::floor(clock_.now() - bootTime_));
    h.bootID = setup_.bootID;
    return h;
}

FakeVeltoInstrument::Bytes FakeVeltoInstrument::helloReply(std::uint8_t id) const {
    const VeltoReply::Hello h = identity();
    // The uptime goes out as three 7-bit bytes (21 bits) and the bootID as two.
    return frame(MessageType::helloReply, id,
                 {low7(h.protocolVersion), low7(h.firmware.major), low7(h.firmware.minor),
                  low7(h.firmware.patch), low7(h.variant), low7(h.capabilities),
                  low7(h.maxMessageLength), low7(h.paramCount), low7(h.uptimeSeconds >> 14),
                  low7(h.uptimeSeconds >> 7), low7(h.uptimeSeconds), low7(h.bootID >> 7),
                  low7(h.bootID)});
}

FakeVeltoInstrument::Bytes FakeVeltoInstrument::configReply(std::uint8_t id, int page) const {
    Bytes payload;
    putU14(payload, generation_);
    // After the two generation bytes comes one byte, 1 or 0, for whether persistence is a
    // capability.
    payload.push_back((setup_.capabilities & VeltoProtocol::capPersistent) ? 1 : 0);
    // Then each parameter of the page follows as its raw number and two value bytes; for example,
    // generation 5 starts the payload with 0, 5.
    for (VeltoParam param : VeltoParams::params(page)) {
        payload.push_back(rawValue(param));
        putU14(payload, settings_[param]);
    }
    return frame(MessageType::config, id, payload);
}

FakeVeltoInstrument::Bytes FakeVeltoInstrument::telemetryAck(std::uint8_t id, int rate) const {
    constexpr std::uint8_t sensorFrameLength = 54;
    return frame(MessageType::telemetryAck, id,
                 {low7(rate), low7(setup_.leaseSeconds), sensorFrameLength, 0x01});
}

FakeVeltoInstrument::Bytes FakeVeltoInstrument::statusReply(std::uint8_t id) const {
    const auto status = setup_.status.payload();
    return frame(MessageType::status, id, Bytes(status.begin(), status.end()));
}

FakeVeltoInstrument::Bytes FakeVeltoInstrument::replyOfType(MessageType reply,
                                                            std::uint8_t id) const {
    switch (reply) {
    case MessageType::helloReply:
        return helloReply(id);
    case MessageType::config:
        return configReply(id, 0);
    case MessageType::actionAck:
        // A forced actionAck always names panic, whatever the request was.
        return frame(MessageType::actionAck, id, {rawValue(VeltoAction::panic)});
    case MessageType::telemetryAck:
        return telemetryAck(id, streamRate());
    case MessageType::status:
        return statusReply(id);
    default:
        return errorReply(id, VeltoErrorCode::unknownType);
    }
}

void FakeVeltoInstrument::bumpGeneration() {
    // The generation wraps at 128 × 128 so that it always fits putU14's two bytes; 16383 is
    // followed by 0.
    generation_ = (generation_ + 1) % 16384;
}

void FakeVeltoInstrument::post(double delay, Bytes message) {
    // The task holds only a weak_ptr to alive_'s value and checks it before touching this, so a
    // task that runs after the owners are gone does nothing.
    scheduler_.post(delay, [this, alive = std::weak_ptr<int>(alive_), epoch = bootEpoch_,
                            message = std::move(message)] {
        // Replies of an earlier boot never arrive: the instrument restarted before sending them.
        if (alive.expired() || epoch != bootEpoch_) {
            return;
        }
        sink_(message, clock_.now());
    });
}

// --- Sensor stream ---

int FakeVeltoInstrument::streamRate() const {
    // The rate counts only until leaseEnd_; after that, it reads as 0 even though streamRate_
    // still holds the granted value.
    return streamRate_ != 0 && clock_.now() < leaseEnd_ ? streamRate_ : 0;
}

void FakeVeltoInstrument::grant(int rate) {
    // A renewal at the same effective rate keeps the current chain. A new rate or an expired lease
    // starts a chain with a fresh epoch, which makes the old chain stop; for example, rate 50 with
    // replyLatency 0.01 sends the first frame 0.03 s after the grant.
    const bool running = streamRate() == rate;
    streamRate_ = rate;
    leaseEnd_ = clock_.now() + setup_.leaseSeconds;
    if (running) {
        return; // a renewal keeps the frame cadence and only moves the lease's end
    }
    // Frames follow the acknowledgement, one period after it leaves.
    scheduleFrame(setup_.replyLatency + 1.0 / rate, ++streamEpoch_, rate);
}

void FakeVeltoInstrument::scheduleFrame(double delay, std::uint64_t streamEpoch, int rate) {
    scheduler_.post(delay, [this, alive = std::weak_ptr<int>(alive_), streamEpoch, rate] {
        if (!alive.expired()) {
            streamTick(streamEpoch, rate);
        }
    });
}

void FakeVeltoInstrument::streamTick(std::uint64_t streamEpoch, int rate) {
    // The check runs before anything is sent, so a stop or new grant takes effect at the next tick
    // rather than after one more frame.
    if (streamEpoch != streamEpoch_ || clock_.now() >= leaseEnd_) {
        return; // stopped, changed or the lease ran out
    }
    const double now = clock_.now();
    if (sensorSource_) {
        sensors_ = sensorSource_(now);
    }
    TelemetryFrame f;
    f.seq = seq_;
    // Milliseconds since boot, wrapping at 2097152.
    f.timeMs = static_cast<int>(static_cast<long long>((now - bootTime_) * 1000.0) % 2097152);
    f.flags = sensors_.flags;
    f.imuStateCode = sensors_.imuStateCode;
    f.veltoStateCode = sensors_.veltoStateCode;
    f.accelMg = sensors_.accelMg;
    f.gyroDdps = sensors_.gyroDdps;
    f.pitchCdeg = sensors_.pitchCdeg;
    f.rollCdeg = sensors_.rollCdeg;
    f.touchPos = sensors_.touchPos;
    f.touchSize = sensors_.touchSize;
    // The running counters simply count frames: one motion sample and one strip reading each.
    f.imuSamples = static_cast<int>((framesSent_ + 1) % 16384);
    f.taps = sensors_.taps;
    f.calibrations = 1;
    f.veltoFrames = f.imuSamples;
    // While sensorFramesLost_ is set, sensor frames are not sent and framesSent_ stands still, yet
    // seq_ still advances, so the next frame the receiver gets shows a gap in seq.
    if (!sensorFramesLost_) {
        sink_(encodeSensorFrame(f), now);
        ++framesSent_;
    }
    if (setup_.variant & VeltoProtocol::variantMultiTouch) {
        // Touch frames go out whether sensor frames are being lost or not, with the same seq as
        // the sensor frame of this tick.
        sink_(encodeTouchFrame(seq_, sensors_.touches), now);
    }
    // seq_ wraps at 16384 like the other 14-bit counters.
    seq_ = (seq_ + 1) % 16384;
    scheduleFrame(1.0 / rate, streamEpoch, rate);
}

} // namespace veltoria::test
