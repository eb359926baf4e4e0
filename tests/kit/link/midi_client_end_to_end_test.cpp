#include "kit/link/config_session.h"
#include "kit/link/midi_client.h"
#include "kit/link/telemetry_model.h"
#include "tests/support/fake_velto_instrument.h"
#include "tests/support/loopback_midi_backend.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace veltoria {
namespace {

using test::FakeVeltoInstrument;
using test::LoopbackDevice;
using test::LoopbackMidiBackend;

// The instrument as it shows up on USB: a device "Veltoria" with ports 1 and 2.
constexpr std::int32_t firstID = 100;

// The instrument's endpoint at `portIndex` among the online ones the client lists.
std::optional<std::int32_t> instrumentPort(const std::vector<MIDIEndpointInfo>& endpoints,
                                           int portIndex) {
    const auto found = std::find_if(endpoints.begin(), endpoints.end(), [&](const auto& e) {
        return e.isVelto() && e.portIndex == portIndex && !e.isOffline;
    });
    return found == endpoints.end() ? std::nullopt : std::optional(found->id);
}

// The whole road in virtual time: session → client → loopback MIDI → fake instrument → client →
// main thread → session, and the sensor stream into the telemetry buffer and model.
class MIDIClientEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.addDevice(LoopbackDevice::twoPort("Veltoria", firstID));
        auto created = MIDIClient::create("Veltoria", events, telemetry, backend, clock, main);
        ASSERT_TRUE(created.ok()) << created.error();
        client = std::move(*created);
        client->onConfigMessage = [this](const std::vector<std::uint8_t>& bytes, double) {
            session.receive(bytes, clock.now());
        };

        const auto source = instrumentPort(client->sources(), 1);
        destination = instrumentPort(client->destinations(), 1);
        ASSERT_TRUE(source && destination);
        ASSERT_TRUE(client->setConfigSource(*source));
        ASSERT_TRUE(client->setMonitorSource(instrumentPort(client->sources(), 0)));
        backend.setResponder(*destination, [this](std::span<const std::uint8_t> bytes) {
            instrument.receive(bytes);
        });
    }

    // The application's tick for `seconds`: due MIDI traffic arrives, the main queue runs, the
    // session checks its time-outs and keeps the stream at `rate`.
    void tickFor(double seconds, std::optional<int> rate = std::nullopt) {
        for (int i = 0; i < static_cast<int>(seconds * 30); ++i) {
            scheduler.advance(1.0 / 30.0);
            main.drain();
            session.tick(clock.now());
            session.maintainTelemetry(rate, clock.now());
        }
    }

    test::VirtualClock clock{500.0};
    test::VirtualScheduler scheduler{clock};
    MainQueue main;
    EventBuffer events{4096};
    TelemetryBuffer telemetry{512};
    LoopbackMidiBackend backend;
    // The instrument's messages leave from its port-2 source, stamped when they left.
    FakeVeltoInstrument instrument{clock, scheduler,
                                   [this](const std::vector<std::uint8_t>& message, double time) {
                                       backend.injectBytes(firstID + 1, message, time);
                                   }};
    std::unique_ptr<MIDIClient> client;
    std::optional<std::int32_t> destination;
    ConfigSession session{1.0, [this](std::span<const std::uint8_t> bytes) {
                              return client && destination && client->send(bytes, *destination);
                          }};
};

TEST_F(MIDIClientEndToEndTest, HandshakeApplyAndSensorStreamRunThroughTheClient) {
    session.connect(clock.now());
    tickFor(0.5);
    ASSERT_TRUE(session.isReady()) << session.phase().text;
    ASSERT_TRUE(session.acknowledged().has_value());
    EXPECT_EQ(*session.acknowledged(), instrument.settings());

    DeviceConfig draft = *session.acknowledged();
    draft.set(VeltoParam::baseNote, draft[VeltoParam::baseNote] + 5);
    ASSERT_TRUE(session.apply(draft, clock.now()));
    tickFor(0.5);
    EXPECT_EQ(instrument.settings(), draft);
    EXPECT_EQ(*session.acknowledged(), draft);

    // The monitor listens to port 2 as well: it lists every frame once, as the telemetry buffer
    // receives it once.
    ASSERT_TRUE(client->setMonitorSource(client->configSource()));
    events.drain();
    tickFor(2.0, 50);
    EXPECT_EQ(instrument.streamRate(), 50);
    const TelemetryBuffer::Drained drained = telemetry.drain();
    ASSERT_GE(drained.items.size(), 90u);
    EXPECT_EQ(drained.items.size(), instrument.sensorFramesSent());
    EXPECT_EQ(drained.dropped, 0);
    TelemetryModel model(10, 1200);
    model.apply(drained.items, drained.dropped);
    EXPECT_EQ(model.framesReceived(), static_cast<std::int64_t>(drained.items.size()));
    EXPECT_EQ(model.framesMissing(), 0);
    EXPECT_NEAR(model.frameRate(), 50.0, 2.0);
    EXPECT_DOUBLE_EQ(*model.lastHostTime(), drained.items.back().hostTime);

    std::vector<TimedFrame> listed;
    for (const MIDIEvent& event : events.drain().events) {
        const auto* sysex = event.message.as<MIDIMessage::SysEx>();
        ASSERT_NE(sysex, nullptr);
        if (const auto frame = TelemetryFrame::decode(sysex->bytes)) {
            listed.push_back({*frame, event.hostTime});
        }
    }
    EXPECT_EQ(listed, drained.items);
    for (const ConfigSession::LogEntry& entry : session.log()) {
        EXPECT_FALSE(entry.isError) << entry.text;
    }
}

} // namespace
} // namespace veltoria
