// Device replies and the device status: whatever the decoders accept must re-encode to what it
// was decoded from, and every status, however its fields were set, must encode to a payload
// that decodes.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/velto_reply_bytes.h"
#include "kit/link/device_status.h"
#include "kit/link/velto_codec.h"
#include "kit/link/velto_reply.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace veltoria::fuzz {
namespace {

using Bytes = std::span<const std::uint8_t>;

// A payload in the one form the encoder writes: unused bits clear, every code one the decoder
// keeps as it is, an unknown percent written as 127.
bool isCanonicalStatus(Bytes p) {
    return (p[1] & 0x70) == 0 && (p[1] & 0x03) != 3 && (p[4] <= 100 || p[4] == 127) &&
           (p[5] & 0x78) == 0 && (p[6] & 0x40) == 0 && (p[6] & 0x07) <= 3 && (p[6] >> 3) <= 5;
}

void checkStatusTexts(const DeviceStatus& s) {
    FUZZ_CHECK(!s.batteryText().empty());
    FUZZ_CHECK(s.batterySymbol().starts_with("battery."));
    FUZZ_CHECK(s.bluetoothMIDIText().starts_with("Bluetooth MIDI: "));
    FUZZ_CHECK(s.offExplanation().has_value() ==
               (s.offReason != DeviceStatus::BluetoothOff::running));
}

void checkStatusPayload(Bytes payload) {
    const std::optional<DeviceStatus> status = DeviceStatus::fromPayload(payload);
    if (!status) {
        return;
    }
    FUZZ_CHECK(payload.size() == DeviceStatus::payloadLength);
    const auto again = status->payload();
    FUZZ_CHECK(DeviceStatus::fromPayload(again) == status);
    if (isCanonicalStatus(payload)) {
        FUZZ_CHECK(std::equal(again.begin(), again.end(), payload.begin(), payload.end()));
    }
    checkStatusTexts(*status);
}

void checkHello(const VeltoReply::Hello& h) {
    const std::set<int> pages = h.pages();
    FUZZ_CHECK(pages.contains(0) && pages.size() <= 3 && *pages.rbegin() < VeltoParams::pageCount);
    FUZZ_CHECK(pages.contains(1) == h.supportsConfigPages());
    FUZZ_CHECK(pages.contains(2) == h.supportsStrikes());
    FUZZ_CHECK(!h.hasMicrophone() || h.canEnterBootloader());
}

void checkConfig(const VeltoReply::Config& c) {
    for (VeltoParam p : VeltoParams::allCases) {
        FUZZ_CHECK(accepts(p, c.configuration[p]));
        if (page(p) != c.page) {
            FUZZ_CHECK(c.configuration[p] == defaultValue(p));
        }
    }
}

void checkReply(Bytes bytes) {
    const std::optional<VeltoReply> reply = VeltoCodec::decodeReply(bytes);
    if (!reply) {
        return;
    }
    FUZZ_CHECK(VeltoProtocol::isFrameLength(bytes.size()) && VeltoCodec::isVeltoSysEx(bytes));
    FUZZ_CHECK(reply->requestID == bytes[6]);
    const std::vector<std::uint8_t> again = encodeReply(*reply);
    FUZZ_CHECK(VeltoCodec::decodeReply(again) == reply);
    if (const auto* hello = std::get_if<VeltoReply::Hello>(&reply->payload)) {
        checkHello(*hello);
    }
    if (const auto* config = std::get_if<VeltoReply::Config>(&reply->payload)) {
        checkConfig(*config);
        // Unknown parameters are skipped, so the page can only shrink.
        FUZZ_CHECK(again.size() <= bytes.size());
    } else if (!std::holds_alternative<VeltoReply::Status>(reply->payload) ||
               isCanonicalStatus(bytes.subspan(7, DeviceStatus::payloadLength))) {
        // Every other reply has exactly one encoding.
        FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
    }
}

// A status with arbitrary fields, enumeration codes included, as the views might build one.
DeviceStatus readStatus(FuzzInput& in) {
    DeviceStatus s;
    s.battery = static_cast<DeviceStatus::Battery>(in.byte());
    s.charging = in.flag();
    s.usbPower = in.flag();
    if (in.flag()) {
        s.batteryMillivolts = in.i32();
    }
    if (in.flag()) {
        s.batteryPercent = in.i32();
    }
    s.discoverable = in.flag();
    s.bluetoothMIDI = in.flag();
    s.settingsStored = in.flag();
    s.link = static_cast<DeviceStatus::Link>(in.byte());
    s.offReason = static_cast<DeviceStatus::BluetoothOff>(in.byte());
    return s;
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria::fuzz;
    const Bytes bytes(data, size);
    checkReply(bytes);
    checkStatusPayload(bytes);
    if (bytes.size() > 7) {
        checkStatusPayload(bytes.subspan(7, bytes.size() - 8)); // the payload of a framed reply
    }
    FuzzInput in(bytes);
    const auto payload = readStatus(in).payload();
    FUZZ_CHECK(std::all_of(payload.begin(), payload.end(), [](auto b) { return b < 0x80; }));
    FUZZ_CHECK(veltoria::DeviceStatus::fromPayload(payload).has_value());
    return 0;
}
