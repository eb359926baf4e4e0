/*
 * Tests FakeVeltoInstrument, a simulated instrument that answers protocol request frames on a
 * virtual clock. Bench delivers a request, advances virtual time by the reply latency and decodes
 * the single reply sent. The same scheduler also drives telemetry streams, lease expiry and
 * delayed replies. The cases cover refusals, config writes, restore, streaming and restart.
 */
#include "kit/link/velto_codec.h"
#include "tests/support/fake_velto_instrument.h"
#include "tests/support/velto_frames.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltoria {
namespace {

using test::FakeVeltoInstrument;
using MessageType = VeltoProtocol::MessageType;
using Bytes = std::vector<std::uint8_t>;

// An instrument in virtual time whose messages are collected with the time they left.
struct Bench {
    // The send callback records each outgoing message together with the virtual time it left.
    explicit Bench(FakeVeltoInstrument::Setup setup = {})
        : device(
              clock, scheduler,
              [this](const Bytes& m, double t) {
                  out.push_back({m, t});
              },
              std::move(setup)) {}

    // Returns a reply only when exactly one message came back within the latency, so a missing or
    // extra message shows up as no reply.
    std::optional<VeltoReply> ask(const Bytes& request) {
        out.clear();
        device.receive(request);
        scheduler.advance(device.setup().replyLatency);
        return out.size() == 1 ? VeltoCodec::decodeReply(out[0].bytes) : std::nullopt;
    }

    struct Sent {
        Bytes bytes;
        double time;
    };
    // clock, scheduler and out are declared before device, so they are built first and already
    // exist when the device is constructed from them.
    test::VirtualClock clock{500.0};
    test::VirtualScheduler scheduler{clock};
    std::vector<Sent> out;
    FakeVeltoInstrument device;
};

Bytes request(MessageType type, std::uint8_t id, const Bytes& payload = {}) {
    return test::veltoFrame(type, id, payload);
}

TEST(FakeVeltoInstrument, HelloReportsTheSetupAndAGrowingUptime) {
    FakeVeltoInstrument::Setup setup;
    setup.firmware = FirmwareVersion{0, 4, 2};
    setup.variant = 0x23;
    setup.capabilities = 0x1B;
    setup.bootID = 300;
    setup.uptimeSeconds = 60;
    Bench bench(setup);
    // Five virtual seconds pass before the hello, so the reported uptime is the setup's 60 plus 5,
    // and the reply leaves at 505 plus the latency.
    bench.scheduler.advance(5.0);
    const auto reply = bench.ask(request(MessageType::hello, 9, {0x01}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->requestID, 9);
    const auto& hello = std::get<VeltoReply::Hello>(reply->payload);
    EXPECT_EQ(hello, (VeltoReply::Hello{1, {0, 4, 2}, 0x23, 0x1B, 64, 41, 65, 300}));
    EXPECT_EQ(bench.out[0].time, 505.0 + setup.replyLatency);
}

TEST(FakeVeltoInstrument, RefusesWhatTheFirmwareWouldRefuseWithoutChangingItsSettings) {
    struct Case {
        const char* name;
        std::uint8_t capabilities;
        std::uint8_t variant;
        Bytes request;
        std::uint8_t code;
        std::uint8_t detail;
    };
    // After each refusal, the settings still equal a default DeviceConfig and the generation stays
    // at 0. So a write whose first pair is valid and whose second is refused changes nothing.
    const std::uint8_t all = 0x7F;
    // Seventeen three-byte parameter entries numbered 1 to 17, which the fake refuses with code 3,
    // just like an empty write.
    Bytes seventeen;
    for (std::uint8_t n = 1; n <= 17; ++n) {
        seventeen.insert(seventeen.end(), {n, 0, 1});
    }
    // A request without a payload is eight bytes, as the raw frame in the cases shows, so 58
    // payload bytes make 66 and pass the 64-byte limit.
    Bytes tooLong = request(MessageType::getStatus, 1, Bytes(58, 0));
    const Case cases[] = {
        {"unknown parameter", all, 0x20, request(MessageType::setConfig, 1, {1, 0, 2, 60, 0, 1}), 4,
         60},
        {"page the firmware lacks", 0x13, 0, request(MessageType::setConfig, 1, {33, 0, 60}), 4,
         33},
        {"out of range", all, 0, request(MessageType::setConfig, 1, {2, 0, 50, 1, 0, 16}), 5, 1},
        {"odd strike directions", all, 0, request(MessageType::setConfig, 1, {31, 0, 3}), 5, 31},
        {"strike mode without strikes", 0x13, 0, request(MessageType::setConfig, 1, {14, 0, 3}), 5,
         14},
        {"repeated parameter", all, 0, request(MessageType::setConfig, 1, {1, 0, 2, 1, 0, 3}), 8,
         1},
        {"seventeen pairs", all, 0, request(MessageType::setConfig, 1, seventeen), 3, 0},
        {"no pairs", all, 0, request(MessageType::setConfig, 1), 3, 0},
        {"unused action code", all, 0, request(MessageType::action, 1, {9}), 7, 9},
        {"bootloader without board", 0x3F, 0, request(MessageType::action, 1, {6}), 7, 6},
        {"missing page", 0x13, 0, request(MessageType::getConfig, 1, {2}), 3, 0},
        {"status without the variant", all, 0, request(MessageType::getStatus, 1), 2, 0},
        {"stream without telemetry", 0x37, 0, request(MessageType::telemetryStart, 1, {50}), 2, 0},
        {"reply type as request", all, 0, request(MessageType::config, 1), 2, 0},
        {"other protocol version", all, 0, {0xF0, 0x7D, 0x56, 0x4C, 0x02, 0x07, 0x01, 0xF7}, 1, 0},
        {"longer than 64 bytes", all, 0x20, tooLong, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeVeltoInstrument::Setup setup;
        setup.capabilities = c.capabilities;
        setup.variant = c.variant;
        Bench bench(setup);
        const auto reply = bench.ask(c.request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->payload, (VeltoReply::Payload{VeltoReply::Error{c.code, c.detail}}));
        EXPECT_EQ(bench.device.settings(), DeviceConfig());
        EXPECT_EQ(bench.device.settingsGeneration(), 0);
    }
}

TEST(FakeVeltoInstrument, WritesAnswerWithTheirWholePageAndRestoreAnswersWithPageZero) {
    Bench bench;
    // Two entries on page 1 are answered with the whole page 1 configuration, and the generation
    // rises to 1.
    const auto written = bench.ask(request(MessageType::setConfig, 3, {21, 0, 80, 30, 0, 100}));
    ASSERT_TRUE(written);
    const auto& page1 = std::get<VeltoReply::Config>(written->payload);
    EXPECT_EQ(page1.page, 1);
    EXPECT_EQ(page1.generation, 1);
    EXPECT_EQ(page1.configuration[VeltoParam::tiltSpanDeg], 80);
    EXPECT_EQ(page1.configuration[VeltoParam::gestureBaseNote], 100);

    // Action 4 restores the defaults and answers with page 0, raising the generation to 2.
    const auto restored = bench.ask(request(MessageType::action, 4, {4}));
    ASSERT_TRUE(restored);
    const auto& page0 = std::get<VeltoReply::Config>(restored->payload);
    EXPECT_EQ(page0.page, 0);
    EXPECT_EQ(page0.generation, 2);
    EXPECT_EQ(bench.device.settings(), DeviceConfig());
}

TEST(FakeVeltoInstrument, StreamsFramesAtTheGrantedRateUntilTheLeaseRunsOut) {
    FakeVeltoInstrument::Setup setup;
    setup.variant |= VeltoProtocol::variantMultiTouch;
    setup.leaseSeconds = 2;
    Bench bench(setup);
    FakeVeltoInstrument::Sensors sensors;
    sensors.accelMg = {-1, 32767, -32768};
    sensors.touches = {{16383, 100}};
    bench.device.setSensors(sensors);

    // Asks for 10 frames a second. With a 2 s lease, the stream ends on its own inside the 3 s
    // advanced below.
    const auto ack = bench.ask(request(MessageType::telemetryStart, 5, {10}));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->payload, (VeltoReply::Payload{VeltoReply::TelemetryAck{10, 2, 54, 1}}));
    bench.out.clear();
    bench.scheduler.advance(3.0);

    // The frames start after the acknowledgement: 19 sensor frames fit the 2 s lease, each
    // followed by its touch frame.
    ASSERT_EQ(bench.out.size(), 38u);
    // Once the lease runs out, the fake reports a stream rate of 0 without any stop request.
    EXPECT_EQ(bench.device.streamRate(), 0);
    for (std::size_t i = 0; i < 19; ++i) {
        const Bytes& frame = bench.out[2 * i].bytes;
        const Bytes& touches = bench.out[2 * i + 1].bytes;
        ASSERT_EQ(frame.size(), 54u);
        EXPECT_EQ(frame[5], 0x50);
        // The sequence number is split into seven-bit halves in bytes 8 and 9 and counts up from
        // 0, and each touch frame repeats it.
        EXPECT_EQ(frame[8] * 128 + frame[9], static_cast<int>(i)) << "sequence number";
        EXPECT_EQ(
            Bytes(touches.begin() + 5, touches.end()),
            (Bytes{0x51, 0x00, 0x01, frame[8], frame[9], 0x01, 0x7F, 0x7F, 0x00, 0x64, 0xF7}));
    }
    const Bytes& first = bench.out[0].bytes;
    EXPECT_EQ(Bytes(first.begin() + 16, first.begin() + 25),
              (Bytes{0x03, 0x7F, 0x7F, 0x01, 0x7F, 0x7F, 0x02, 0x00, 0x00}));
    // The 0.1 s gap between consecutive sensor frames matches the requested 10 Hz.
    EXPECT_NEAR(bench.out[2].time - bench.out[0].time, 0.1, 1e-9);
}

TEST(FakeVeltoInstrument, StopAndRestartEndTheStreamAndRestartLosesRepliesOnTheirWay) {
    Bench bench;
    bench.ask(request(MessageType::telemetryStart, 1, {50}));
    // A stop is acknowledged with rate 0, and a further second of virtual time sends nothing.
    const auto stop = bench.ask(request(MessageType::telemetryStop, 2));
    ASSERT_TRUE(stop);
    EXPECT_EQ(std::get<VeltoReply::TelemetryAck>(stop->payload).rateHz, 0);
    bench.out.clear();
    bench.scheduler.advance(1.0);
    EXPECT_TRUE(bench.out.empty());

    bench.ask(request(MessageType::setConfig, 3, {1, 0, 5}));
    bench.ask(request(MessageType::telemetryStart, 4, {50}));
    // The status reply is held back 0.5 s so it is still on its way when restart runs. Restart
    // must drop it, end the stream and put the settings back to the defaults under the new boot
    // id.
    bench.device.delayNextReply(0.5);
    bench.device.receive(request(MessageType::getStatus, 5));
    bench.device.restart(42);
    bench.out.clear();
    bench.scheduler.advance(1.0);
    EXPECT_TRUE(bench.out.empty());
    EXPECT_EQ(bench.device.settings(), DeviceConfig());
    EXPECT_EQ(bench.device.setup().bootID, 42);
}

} // namespace
} // namespace veltoria
