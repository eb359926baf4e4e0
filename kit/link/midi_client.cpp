#include "kit/link/midi_client.h"

#include "kit/link/telemetry_frame.h"
#include "kit/link/telemetry_touches.h"
#include "kit/link/velto_codec.h"
#include "kit/link/velto_protocol.h"

#include <algorithm>
#include <array>
#include <utility>

namespace veltoria {
namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Substring search that folds ASCII letters only: the names compared against ("velto",
// "bluetooth") are plain ASCII, and folding other characters could only add false matches.
bool containsIgnoringCase(std::string_view text, std::string_view needle) {
    const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                   [](char a, char b) { return asciiLower(a) == asciiLower(b); });
    return found != text.end() || needle.empty();
}

// A property that reads as empty text counts as no text, so that the name falls back and an
// empty device name does not hide the endpoint's own.
std::optional<std::string> text(const std::optional<std::string>& property) {
    if (property && property->empty()) {
        return std::nullopt;
    }
    return property;
}

MIDIEndpointInfo endpointInfo(const MidiEndpointRecord& record) {
    MIDIEndpointInfo info;
    info.id = record.uniqueID;
    info.name = text(record.displayName).value_or(text(record.name).value_or("Unnamed"));
    info.deviceName = text(record.deviceName);
    info.portIndex = record.portIndex;
    info.isOffline = record.offline;
    info.isBluetooth = MIDIClient::isBluetoothDriver(text(record.driverOwner));
    return info;
}

std::vector<MIDIEndpointInfo> endpointInfos(const std::vector<MidiEndpointRecord>& records) {
    std::vector<MIDIEndpointInfo> infos;
    infos.reserve(records.size());
    for (const MidiEndpointRecord& record : records) {
        infos.push_back(endpointInfo(record));
    }
    return infos;
}

// A finished System Exclusive message of the configuration port, copied out of the decoder so
// that it can be routed after the lock is released without allocating. Only the bytes of the
// message are ever written or read.
struct ConfigSysEx {
    std::array<std::uint8_t, MIDIClient::configMaxSysexBytes> bytes;
    std::size_t length = 0;

    std::span<const std::uint8_t> view() const { return {bytes.data(), length}; }
};

// How many finished messages one round under the lock collects: a sensor frame and its touch
// frame, and room to spare; a packet list finishing more takes further rounds.
constexpr std::size_t configMessagesPerRound = 4;

} // namespace

std::string MIDIEndpointInfo::title() const {
    if (!deviceName || *deviceName == name || name.starts_with(*deviceName)) {
        return name;
    }
    return *deviceName + " \u2013 " + name;
}

bool MIDIEndpointInfo::isVelto() const {
    return containsIgnoringCase(deviceName.value_or(name), "velto");
}

Result<std::unique_ptr<MIDIClient>> MIDIClient::create(const std::string& name, EventBuffer& events,
                                                       TelemetryBuffer& telemetry,
                                                       MidiBackend& backend, const Clock& clock,
                                                       MainThread& mainThread) {
    std::unique_ptr<MIDIClient> client(
        new MIDIClient(events, telemetry, backend, clock, mainThread));
    MIDIClient* self = client.get();
    // The handlers may capture the client itself: the destructor closes the backend, after
    // which no handler runs.
    MidiBackend::Handlers handlers{
        [self](MidiInputPort port, double hostTime, std::span<const std::uint32_t> words) {
            self->receive(port, hostTime, words);
        },
        [self] { self->setupChanged(); },
        [self](const MidiFailure& failure) { self->inputStopped(failure); }};
    if (const std::optional<MidiFailure> failure = backend.open(name, std::move(handlers))) {
        return veltoria::Failure{failure->description()};
    }
    return client;
}

MIDIClient::MIDIClient(EventBuffer& events, TelemetryBuffer& telemetry, MidiBackend& backend,
                       const Clock& clock, MainThread& mainThread)
    : events_(events), telemetry_(telemetry), backend_(backend), clock_(clock),
      mainThread_(mainThread), alive_(std::make_shared<MIDIClient*>(this)) {
}

MIDIClient::~MIDIClient() {
    backend_.close();
}

std::vector<MIDIEndpointInfo> MIDIClient::sources() const {
    return endpointInfos(backend_.sources());
}

std::vector<MIDIEndpointInfo> MIDIClient::destinations() const {
    return endpointInfos(backend_.destinations());
}

bool MIDIClient::setMonitorSource(std::optional<std::int32_t> id) {
    return connect(MidiInputPort::monitor, id, monitorSource_);
}

bool MIDIClient::setConfigSource(std::optional<std::int32_t> id) {
    return connect(MidiInputPort::config, id, configSource_);
}

bool MIDIClient::connect(MidiInputPort port, std::optional<std::int32_t> id,
                         std::optional<std::int32_t>& connected) {
    // The backend disconnects first in every case, so a refused source leaves none connected.
    const bool ok = backend_.connect(port, id);
    connected = ok ? id : std::nullopt;
    return ok;
}

bool MIDIClient::send(std::span<const std::uint8_t> sysex, std::int32_t destination) {
    if (sysex.empty() || sysex.size() > static_cast<std::size_t>(VeltoProtocol::maxMessageLength) ||
        sysex.front() != VeltoProtocol::sysExStart || sysex.back() != VeltoProtocol::sysExEnd) {
        return false;
    }
    // Data bytes travel as 7-bit values: a stray status byte inside would end or corrupt the
    // message on the wire, so it is masked as the 7-bit packet form would.
    std::array<std::uint8_t, VeltoProtocol::maxMessageLength> bytes{};
    std::copy(sysex.begin(), sysex.end(), bytes.begin());
    for (std::size_t i = 1; i + 1 < sysex.size(); ++i) {
        bytes[i] &= 0x7F;
    }
    return backend_.sendSysEx(destination, std::span(bytes.data(), sysex.size()));
}

bool MIDIClient::isBluetoothDriver(const std::optional<std::string>& owner) {
    if (!owner) {
        return false;
    }
    return containsIgnoringCase(*owner, "bluetooth") || owner->find("BLE") != std::string::npos;
}

template <class Callback, class... Args>
void MIDIClient::deliver(Callback MIDIClient::*callback, Args... args) {
    mainThread_.post(
        [alive = std::weak_ptr<MIDIClient*>(alive_), callback, ... args = std::move(args)] {
            const std::shared_ptr<MIDIClient*> client = alive.lock();
            if (client && (*client)->*callback) {
                // A copy, so that the callback may replace itself or release the client.
                const Callback call = (*client)->*callback;
                call(args...);
            }
        });
}

void MIDIClient::setupChanged() {
    deliver(&MIDIClient::onSetupChanged);
}

void MIDIClient::inputStopped(const MidiFailure& failure) {
    deliver(&MIDIClient::onInputStopped, failure.description());
}

// The receive path's functions are marked hot so that the linker keeps their code together: a
// frame arriving with cold caches then has fewer code pages and lines to fetch.
[[gnu::hot]] void MIDIClient::receive(MidiInputPort port, double hostTime,
                                      std::span<const std::uint32_t> words) {
    const double time = hostTime != 0 ? hostTime : clock_.now();
    if (port == MidiInputPort::monitor) {
        receiveMonitor(words, time);
    } else {
        receiveConfig(words, time);
    }
}

void MIDIClient::receiveMonitor(std::span<const std::uint32_t> words, double hostTime) {
    std::vector<MIDIMessage> messages;
    {
        std::lock_guard guard(lock_);
        monitorDecoder_.decode(
            words, [&](MIDIMessage&& message) { messages.push_back(std::move(message)); },
            [&](std::span<const std::uint8_t> bytes, bool truncated) {
                messages.push_back(MIDIMessage::SysEx{{bytes.begin(), bytes.end()}, truncated});
            });
    }
    if (!messages.empty()) {
        events_.append(std::move(messages), hostTime);
    }
}

[[gnu::hot]] void MIDIClient::receiveConfig(std::span<const std::uint32_t> words, double hostTime) {
    // The lock is taken once for the packet list (a sensor frame is nine packets), finished
    // messages are copied out, and they are routed in order once it is released. Truncated
    // messages are dropped here: none of the protocol is longer than the limit.
    std::array<ConfigSysEx, configMessagesPerRound> finished;
    std::size_t at = 0;
    while (at < words.size()) {
        std::size_t count = 0;
        {
            std::lock_guard guard(lock_);
            while (at < words.size() && count < finished.size()) {
                const auto size = static_cast<std::size_t>(UMP::wordCount(words[at]));
                if (words.size() - at < size) {
                    at = words.size(); // a packet cut off at the end of the list is dropped
                    break;
                }
                configDecoder_.decode(
                    words.subspan(at, size), [](MIDIMessage&&) {},
                    [&](std::span<const std::uint8_t> bytes, bool truncated) {
                        if (!truncated && bytes.size() <= finished[count].bytes.size()) {
                            std::copy(bytes.begin(), bytes.end(), finished[count].bytes.begin());
                            finished[count].length = bytes.size();
                            ++count;
                        }
                    });
                at += size;
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            routeConfig(finished[i].view(), hostTime);
        }
    }
}

[[gnu::hot]] void MIDIClient::routeConfig(std::span<const std::uint8_t> bytes, double hostTime) {
    // Channel and system messages, other makers' System Exclusive and truncated messages never
    // get here or stop here, without a trace.
    if (!VeltoCodec::isVeltoSysEx(bytes)) {
        return;
    }
    if (TelemetryFrame::isTelemetry(bytes)) {
        if (const std::optional<TelemetryFrame> frame = TelemetryFrame::decode(bytes)) {
            telemetry_.append(*frame, hostTime);
        }
        return;
    }
    if (TelemetryTouches::isTouches(bytes)) {
        if (const std::optional<TelemetryTouches> touches = TelemetryTouches::decode(bytes)) {
            telemetry_.appendTouches(*touches);
        }
        return;
    }
    deliver(&MIDIClient::onConfigMessage, std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
            hostTime);
}

} // namespace veltoria

std::size_t std::hash<veltoria::MIDIEndpointInfo>::operator()(
    const veltoria::MIDIEndpointInfo& info) const noexcept {
    std::size_t seed = 0;
    const auto mix = [&seed](std::size_t value) {
        seed ^= value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
    };
    mix(std::hash<std::int32_t>{}(info.id));
    mix(std::hash<std::string>{}(info.name));
    mix(std::hash<std::optional<std::string>>{}(info.deviceName));
    mix(std::hash<std::optional<int>>{}(info.portIndex));
    mix(std::hash<bool>{}(info.isOffline));
    mix(std::hash<bool>{}(info.isBluetooth));
    return seed;
}
