/*
 * Tests StatusBannerInfo::make, which picks one banner (title, text, symbol and tone) from the
 * session inputs. It checks states in a fixed order, so the first state that applies wins even
 * when later ones would also apply. It also tests showsContent, which shows the sensor content
 * only for a ready session whose hello advertises the telemetry capability. The cases build their
 * inputs with designated initializers, leaving the other fields at their defaults.
 */
#include "kit/link/velto_protocol.h"
#include "kit/live/status_banner_info.h"
#include "tests/kit/live/live_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltoria {
namespace {

using Inputs = StatusBannerInfo::Inputs;

// The hello always carries capSetConfig, and carries capTelemetry only when `telemetry` is true.
VeltoReply::Hello hello(FirmwareVersion firmware, bool telemetry) {
    VeltoReply::Hello h;
    h.firmware = firmware;
    h.capabilities = VeltoProtocol::capSetConfig | (telemetry ? VeltoProtocol::capTelemetry : 0);
    return h;
}

/// One second of a 10 Hz stream ending at host time 1001, sampled by a 100 Hz motion sensor.
TelemetryModel tenHertz() {
    std::vector<TimedFrame> frames;
    for (int seq = 0; seq <= 10; ++seq) {
        TelemetryFrame frame = test::motionFrame(seq);
        frame.timeMs = seq * 100;
        frame.imuSamples = seq * 10;
        frames.push_back({frame, 1000 + seq * 0.1});
    }
    return test::historyOf(frames);
}

TEST(StatusBannerInfo, FirstMatchingStateWins) {
    const TelemetryModel empty(10, 1200);
    const TelemetryModel stream = tenHertz();
    // Firmware 0.5.0 with telemetry and the 10 Hz history; only the time and the requested rate
    // vary between calls.
    const auto ready = [&](double now, int rate = 10) {
        return Inputs{.ready = true,
                      .hello = hello({0, 5, 0}, true),
                      .rate = rate,
                      .now = now,
                      .history = &stream};
    };
    struct Case {
        const char* name;
        Inputs inputs;
        StatusBannerInfo expected;
    };
    // The order below follows priority. A telemetry error wins over pausing and a switched-off
    // stream. Pausing wins over freshness, and an empty history means waiting. The last frame
    // arrives at 1001, and the stale limits fit 3 / rate seconds but no less than 0.5 s: 0.5 s at
    // 10 Hz, 1.5 s at 2 Hz and 3 s at 1 Hz. A rate of 0 is treated as 1 Hz.
    std::vector<Case> cases = {
        {"session not ready",
         {.ready = false, .hello = hello({0, 5, 0}, true), .history = &stream},
         {"Not connected", "Connect to Veltoria on the Home tab to see its sensors live.",
          "cable.connector", BannerTone::secondary}},
        {"ready without a hello",
         {.ready = true, .history = &empty},
         {"Update the firmware to see sensors",
          "This Veltoria runs firmware ?; live sensors need 0.3.0 or newer. See Settings \u203A "
          "Firmware. Playing works on the current firmware.",
          "exclamationmark.triangle", BannerTone::amber}},
        {"firmware without the stream",
         {.ready = true, .hello = hello({0, 2, 4}, false), .history = &empty},
         {"Update the firmware to see sensors",
          "This Veltoria runs firmware 0.2.4; live sensors need 0.3.0 or newer. See Settings "
          "\u203A Firmware. Playing works on the current firmware.",
          "exclamationmark.triangle", BannerTone::amber}},
        {"refused, even while paused with the stream off",
         {.ready = true,
          .hello = hello({0, 5, 0}, true),
          .telemetryError = "start stream: no reply within 1000 ms",
          .paused = true,
          .live = false,
          .history = &stream},
         {"Veltoria refused the sensor stream", "start stream: no reply within 1000 ms",
          "xmark.octagon", BannerTone::red}},
        {"paused counts the frames since",
         {.ready = true,
          .hello = hello({0, 5, 0}, true),
          .paused = true,
          .framesSincePause = 37,
          .history = &stream},
         {"Display paused",
          "Veltoria is still streaming: 37 frames received since pausing. Resume to see them.",
          "pause.circle", BannerTone::ashLight}},
        {"waiting for the first frame",
         {.ready = true, .hello = hello({0, 5, 0}, true), .rate = 50, .history = &empty},
         {"Waiting for sensor data\u2026", "Requested 50 Hz.", "hourglass", BannerTone::amber}},
        {"10 Hz, last frame 0.5 s old is live",
         ready(1001.5),
         {"Live",
          "10 Hz requested, 10 frames/s arriving. The display samples the 100 Hz motion sensor; "
          "it doesn't show every reading.",
          "dot.radiowaves.left.and.right", BannerTone::connected}},
        {"10 Hz, last frame 0.51 s old is stale",
         ready(1001.51),
         {"Sensor data is stale", "No frame for 0.5 s. Values shown are the last ones received.",
          "hourglass", BannerTone::amber}},
        {"1 Hz allows three seconds",
         ready(1004.0, 1),
         {"Live",
          "1 Hz requested, 10 frames/s arriving. The display samples the 100 Hz motion sensor; "
          "it doesn't show every reading.",
          "dot.radiowaves.left.and.right", BannerTone::connected}},
        {"a stopped stream counts as 1 Hz",
         ready(1004.1, 0),
         {"Sensor data is stale", "No frame for 3.1 s. Values shown are the last ones received.",
          "hourglass", BannerTone::amber}},
        {"2 Hz allows a second and a half",
         ready(1002.6, 2),
         {"Sensor data is stale", "No frame for 1.6 s. Values shown are the last ones received.",
          "hourglass", BannerTone::amber}},
        {"stream switched off",
         {.ready = true, .hello = hello({0, 5, 0}, true), .live = false, .history = &stream},
         {"Stream off", "Turn on Stream to request sensor data.", "stop.circle",
          BannerTone::secondary}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusBannerInfo::make(c.inputs), c.expected);
    }
}

// Requires both a ready session and a hello with capTelemetry. Firmware 0.3.0 is enough, and a
// missing hello gives false.
TEST(StatusBannerInfo, ContentNeedsAReadySessionWithTheStream) {
    EXPECT_TRUE(StatusBannerInfo::showsContent(true, hello({0, 3, 0}, true)));
    EXPECT_FALSE(StatusBannerInfo::showsContent(false, hello({0, 3, 0}, true)));
    EXPECT_FALSE(StatusBannerInfo::showsContent(true, hello({0, 2, 4}, false)));
    EXPECT_FALSE(StatusBannerInfo::showsContent(true, std::nullopt));
}

} // namespace
} // namespace veltoria
