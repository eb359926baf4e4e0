#include "kit/serial/mic_capture.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/pcm_frames.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/virtual_time.h"
#include "tests/support/waitable_main_queue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veltoria {
namespace {

using test::PcmFrameBytes;

const std::string refused = "The connected firmware does not offer microphone test capture.";
const std::string portMissing =
    "The board's microphone port was not found. Check that the board is plugged in and shows "
    "up as a USB device.\nLooked for: USB device 1209:0003, serial interface 5.";

// A capture over a pseudo-terminal standing in for the board's PCM port, with virtual time for
// the no-data check and a fake audio output.
class MicCaptureTest : public ::testing::Test {
protected:
    void switchOn(bool accepted = true) {
        capture.setWanted(
            true,
            [this, accepted] {
                ++startRequests;
                return accepted;
            },
            [this] { ++stopRequests; });
    }

    void switchOff() {
        capture.setWanted(
            false, [] { return true; }, [this] { ++stopRequests; });
    }

    void send(const std::vector<PcmFrameBytes>& frames) {
        ASSERT_TRUE(pty.send(test::pcmStream(frames)));
    }

    /// Applies batches as the reader hands them over until `count` frames were applied.
    void applyFrames(std::int64_t count) {
        ASSERT_TRUE(main.runUntil([&] { return capture.frames() >= count; }))
            << "only " << capture.frames() << " frames arrived";
    }

    /// Moves virtual time on and runs the checks that fell due.
    void wait(double seconds) {
        timers.advance(seconds);
        main.drain();
    }

    test::VirtualClock clock;
    test::VirtualScheduler timers{clock};
    test::WaitableMainQueue main;
    test::FakeAudioOutput audio;
    test::PseudoTerminal pty;
    std::optional<std::string> portPath = pty.port;
    int portLookups = 0;
    int startRequests = 0;
    int stopRequests = 0;
    MicCapture capture{{main, timers, audio, [this] {
                            ++portLookups;
                            return portPath;
                        }}};
};

TEST_F(MicCaptureTest, RefusedStartSnapsBackWithoutOpeningAnything) {
    int announcements = 0;
    capture.setChangeHandler([&] { ++announcements; });
    switchOn(false);
    EXPECT_FALSE(capture.wanted());
    EXPECT_EQ(capture.status(), refused);
    EXPECT_EQ(portLookups, 0);
    EXPECT_EQ(stopRequests, 0);
    EXPECT_EQ(announcements, 1);
    wait(5.0);
    EXPECT_EQ(capture.status(), refused);
}

TEST_F(MicCaptureTest, UnusablePortLeavesTheSwitchOnWithTheReason) {
    const struct {
        std::optional<std::string> path;
        std::string status;
    } cases[] = {
        {std::nullopt, portMissing},
        {"/nonexistent/ttyACM9",
         "Could not open the board's microphone port (open failed: No such file or directory)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        portPath = c.path;
        switchOn();
        EXPECT_TRUE(capture.wanted());
        EXPECT_EQ(capture.status(), c.status);
        wait(5.0); // no no-data check replaces the reason
        EXPECT_EQ(capture.status(), c.status);

        const int stopsBefore = stopRequests;
        switchOff();
        EXPECT_EQ(stopRequests, stopsBefore + 1); // the board is still asked to stop
        EXPECT_FALSE(capture.wanted());
        EXPECT_EQ(capture.status(), "");
    }
}

TEST_F(MicCaptureTest, SilentPortSaysSoTwoSecondsAfterOpening) {
    switchOn();
    EXPECT_EQ(capture.status(), "Listening on " + pty.port);
    wait(1.9);
    EXPECT_EQ(capture.status(), "Listening on " + pty.port);
    wait(0.1);
    const std::string noData = "No microphone data on " + pty.port +
                               " yet. Unplug and reconnect the board, then try again.";
    EXPECT_EQ(capture.status(), noData);

    // Frames arriving later leave the text until the capture is switched off.
    send({{.samples = {100}}});
    applyFrames(1);
    EXPECT_EQ(capture.status(), noData);
    switchOff();
    EXPECT_EQ(capture.status(), "");
}

TEST_F(MicCaptureTest, OnlyTheLatestStartsCheckCanFire) {
    switchOn();
    wait(1.0);
    switchOff();
    wait(5.0);
    EXPECT_EQ(capture.status(), "");

    switchOn();
    wait(1.0);
    switchOn(); // started again within the first start's two seconds
    wait(1.5);
    EXPECT_EQ(capture.status(), "Listening on " + pty.port);
    wait(0.5);
    EXPECT_EQ(capture.status().rfind("No microphone data on ", 0), 0u);
}

TEST_F(MicCaptureTest, EachFrameSetsTheLevelAndAddsItsRms) {
    const struct {
        const char* name;
        std::vector<std::int16_t> samples;
        float level;
        float rms;
    } cases[] = {
        {"silence", {0, 0, 0, 0}, 0.0F, 0.0F},
        {"the most negative sample is full scale", {-32768}, 1.0F, 1.0F},
        {"half scale", {16384, -16384}, 0.5F, 0.5F},
        {"no samples", {}, 0.0F, 0.0F},
        {"square wave", {8192, 0, -8192, 0}, 0.25F, 0.25F / std::sqrt(2.0F)},
    };
    switchOn();
    std::int64_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        send({{.samples = c.samples}});
        applyFrames(++sent);
        EXPECT_FLOAT_EQ(capture.level(), c.level);
        ASSERT_EQ(capture.waveform().size(), static_cast<std::size_t>(sent));
        EXPECT_FLOAT_EQ(capture.waveform().back(), c.rms);
    }
}

TEST_F(MicCaptureTest, CountsFramesDropsAndRateOfEachReading) {
    int announcements = 0;
    capture.setChangeHandler([&] { ++announcements; });
    switchOn();
    send({{.samples = {1}, .sampleRate = 16000, .flags = PcmStream::flagDropped},
          {.samples = {1}, .sampleRate = 16000, .flags = 0x02},
          {.samples = {1}, .sampleRate = 8000, .flags = 0x03}});
    applyFrames(3);
    EXPECT_EQ(capture.frames(), 3);
    EXPECT_EQ(capture.dropped(), 2);
    EXPECT_EQ(capture.sampleRate(), 8000);
    EXPECT_GT(announcements, 1);

    switchOff(); // the counters stay for the panel to show
    EXPECT_EQ(capture.frames(), 3);
    switchOn();
    EXPECT_EQ(capture.frames(), 0);
    EXPECT_EQ(capture.dropped(), 0);
    EXPECT_EQ(capture.sampleRate(), 0);
    EXPECT_EQ(capture.waveform().size(), 3u);
}

TEST_F(MicCaptureTest, HistoryKeepsTheNewest240ValuesAcrossCaptures) {
    // Frame i holds the single sample i, so its RMS tells which frame it came from.
    const auto rmsOf = [](int i) { return static_cast<float>(i) / 32768.0F; };
    std::vector<PcmFrameBytes> frames;
    for (std::int16_t i = 1; i <= 300; ++i) {
        frames.push_back({.samples = {i}});
    }
    switchOn();
    send(frames);
    applyFrames(300);
    ASSERT_EQ(capture.waveform().size(), 240u);
    EXPECT_FLOAT_EQ(capture.waveform().front(), rmsOf(61));
    EXPECT_FLOAT_EQ(capture.waveform().back(), rmsOf(300));

    switchOff();
    switchOn();
    send({{.samples = {1000}}});
    applyFrames(1);
    ASSERT_EQ(capture.waveform().size(), 240u);
    EXPECT_FLOAT_EQ(capture.waveform().front(), rmsOf(62));
    EXPECT_FLOAT_EQ(capture.waveform().back(), rmsOf(1000));
}

// Batches already on their way to the main thread used to be applied after a stop, so that
// playthrough reopened the audio output while the capture was off.
TEST_F(MicCaptureTest, BatchesReadBeforeTheReadingEndedAreDropped) {
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"switched off", [this] { switchOff(); }},
        {"disconnected", [this] { capture.disconnect(); }},
        {"restarted", [this] { switchOn(); }},
    };
    capture.setPlaythrough(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        switchOn();
        send({{.samples = {4000}}});
        ASSERT_TRUE(main.waitForPost());
        c.end();
        main.drain();
        EXPECT_EQ(capture.frames(), 0);
        EXPECT_TRUE(audio.starts.empty());
        switchOff();
    }
}

TEST_F(MicCaptureTest, DisconnectEndsACaptureWithoutAskingTheBoard) {
    switchOn();
    send({{.samples = {9000}}});
    applyFrames(1);
    capture.disconnect();
    EXPECT_FALSE(capture.wanted());
    EXPECT_EQ(capture.status(), "");
    EXPECT_EQ(capture.level(), 0.0F);
    EXPECT_EQ(stopRequests, 0);

    switchOn(false);
    capture.disconnect(); // off already: nothing changes
    EXPECT_EQ(capture.status(), refused);
}

// A port that hung up (the board unplugged or reset) used to leave "Listening on …" standing
// as if the capture still ran.
TEST_F(MicCaptureTest, APortThatHangsUpSaysTheCaptureStopped) {
    switchOn();
    pty.unplug();
    const std::string stopped = "Stopped listening on " + pty.port +
                                ": the port closed. Switch the capture off and on again to retry.";
    ASSERT_TRUE(main.runUntil([&] { return capture.status() == stopped; })) << capture.status();
    EXPECT_TRUE(capture.wanted()); // as with a port that can't be opened
    EXPECT_EQ(capture.level(), 0.0F);
    wait(5.0); // the no-data check of the reading that ended does not replace the text
    EXPECT_EQ(capture.status(), stopped);
    switchOff();
    EXPECT_EQ(capture.status(), "");
    EXPECT_EQ(stopRequests, 1);
}

TEST_F(MicCaptureTest, PlaythroughFollowsTheStreamRate) {
    capture.setPlaythrough(true);
    switchOn();
    send({{.samples = {16384, -8192}, .sampleRate = 16000}, {.samples = {1}, .sampleRate = 16000}});
    applyFrames(2);
    EXPECT_EQ(audio.starts, (std::vector<double>{16000}));
    EXPECT_TRUE(audio.rateChanges.empty());
    ASSERT_EQ(audio.pushed.size(), 2u);
    EXPECT_EQ(audio.pushed[0], (std::vector<float>{0.5F, -0.25F}));

    send({{.samples = {1}, .sampleRate = 16001}});
    applyFrames(3);
    EXPECT_EQ(audio.rateChanges, (std::vector<double>{16001}));

    // A rate the device refuses keeps the one it plays at.
    audio.rateFailure = "rate not supported";
    send({{.samples = {2}, .sampleRate = 44100}});
    applyFrames(4);
    EXPECT_EQ(audio.rate, 16001);
    EXPECT_EQ(audio.pushed.size(), 4u);

    switchOff();
    EXPECT_EQ(audio.stops, 1);
    EXPECT_TRUE(capture.playthrough()); // the switch stays for the next capture
}

// A frame stating a rate of 0 or one no audio format takes used to be played at the previous
// rate.
TEST_F(MicCaptureTest, FramesAtRatesNoFormatTakesAreShownButNotPlayed) {
    const std::uint32_t unplayable[] = {0, 5'000'000};
    capture.setPlaythrough(true);
    switchOn();
    std::int64_t sent = 0;
    for (std::uint32_t rate : unplayable) {
        SCOPED_TRACE(rate);
        send({{.samples = {100}, .sampleRate = rate}});
        applyFrames(++sent);
        EXPECT_EQ(capture.sampleRate(), rate);
        EXPECT_TRUE(audio.starts.empty()); // no player is made for it
    }
    send({{.samples = {100}, .sampleRate = 16000}});
    applyFrames(++sent);
    for (std::uint32_t rate : unplayable) {
        SCOPED_TRACE(rate);
        send({{.samples = {100}, .sampleRate = rate}});
        applyFrames(++sent);
        EXPECT_EQ(audio.pushed.size(), 1u); // the running player skips it
        EXPECT_TRUE(audio.rateChanges.empty());
    }
}

TEST_F(MicCaptureTest, PlaythroughOffDropsThePlayerAndOnMakesANewOne) {
    capture.setPlaythrough(true);
    switchOn();
    send({{.samples = {1}}});
    applyFrames(1);
    capture.setPlaythrough(false);
    EXPECT_EQ(audio.stops, 1);
    send({{.samples = {1}}});
    applyFrames(2);
    EXPECT_EQ(audio.pushed.size(), 1u);

    capture.setPlaythrough(true);
    EXPECT_EQ(audio.starts.size(), 1u); // only the next frame makes the player
    send({{.samples = {1}}});
    applyFrames(3);
    EXPECT_EQ(audio.starts.size(), 2u);
    EXPECT_EQ(audio.pushed.size(), 2u);
}

TEST_F(MicCaptureTest, MissingAudioDeviceOnlySkipsPlayback) {
    audio.startFailure = "No audio output device is available.";
    capture.setPlaythrough(true);
    switchOn();
    send({{.samples = {1}}});
    applyFrames(1);
    EXPECT_TRUE(audio.pushed.empty());
    EXPECT_EQ(capture.status(), "Listening on " + pty.port);

    audio.startFailure.reset(); // a device appeared: the next frame plays
    send({{.samples = {1}}});
    applyFrames(2);
    EXPECT_EQ(audio.pushed.size(), 1u);
}

TEST_F(MicCaptureTest, WorkQueuedForADestroyedCaptureDoesNothing) {
    auto doomed = std::make_unique<MicCapture>(
        MicCapture::Services{main, timers, audio, [this] { return portPath; }});
    doomed->setWanted(
        true, [] { return true; }, [] {});
    send({{.samples = {1}}});
    ASSERT_TRUE(main.waitForPost());
    doomed.reset();
    wait(5.0); // the batch and the no-data check find no capture
    EXPECT_EQ(main.drain(), 0u);
}

} // namespace
} // namespace veltoria
