#include "kit/platform/linux/alsa_midi_backend.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

// Waits for real sequencer traffic; a generous bound only so that a broken setup fails instead
// of hanging.
constexpr auto patience = std::chrono::seconds(5);

bool haveSequencer() {
    return std::filesystem::exists("/dev/snd/seq");
}

TEST(AlsaMidiBackend, AFailedOpenNamesTheCallAndLeavesNothingOpen) {
    SteadyClock clock;
    AlsaMidiBackend backend(clock, {"veltoria-no-such-sequencer", readProcessName});
    const std::optional<MidiFailure> failure = backend.open("Veltoria", {});
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->call, "snd_seq_open");
    EXPECT_LT(failure->status, 0);
    EXPECT_FALSE(failure->reason.empty()); // the library's words, not only the number

    EXPECT_TRUE(backend.sources().empty());
    EXPECT_TRUE(backend.destinations().empty());
    EXPECT_FALSE(backend.connect(MidiInputPort::monitor, 0x0E00));
    EXPECT_TRUE(backend.connect(MidiInputPort::monitor, std::nullopt));
    EXPECT_FALSE(backend.sendSysEx(0x0E00, Bytes{0xF0, 0xF7}));
}

// A client opened straight on ALSA, as another program in our own process.
struct RawClient {
    snd_seq_t* seq = nullptr;
    ~RawClient() {
        if (seq != nullptr) {
            snd_seq_close(seq);
        }
    }
};

class AlsaSequencer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveSequencer()) {
            GTEST_SKIP() << "No ALSA sequencer on this machine (/dev/snd/seq is missing)";
        }
        const auto failure = backend.open(
            "Veltoria Test",
            {[this](MidiInputPort port, double hostTime, std::span<const std::uint32_t> words) {
                 std::lock_guard lock(mutex);
                 EXPECT_EQ(port, MidiInputPort::monitor);
                 EXPECT_GT(hostTime, 0.0);
                 received.insert(received.end(), words.begin(), words.end());
                 if (received.size() >= 2 && !gotWords) {
                     gotWords = true;
                     words_.set_value();
                 }
             },
             [this] {
                 std::lock_guard lock(mutex);
                 if (!gotSetupChange) {
                     gotSetupChange = true;
                     setupChanged.set_value();
                 }
             }});
        ASSERT_FALSE(failure) << failure->description();
    }

    SteadyClock clock;
    std::mutex mutex;
    Words received;
    bool gotWords = false;
    bool gotSetupChange = false;
    std::promise<void> words_;
    std::promise<void> setupChanged;
    // Last, so that its reader thread stops before what the handlers touch goes away.
    AlsaMidiBackend backend{clock};
};

TEST_F(AlsaSequencer, OwnPortsAreNotListedAndAnnouncementsReportSetupChanges) {
    RawClient other;
    ASSERT_GE(snd_seq_open(&other.seq, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
    snd_seq_set_client_name(other.seq, "Veltoria Test Other");
    ASSERT_GE(snd_seq_create_simple_port(other.seq, "Other Out",
                                         SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                         SND_SEQ_PORT_TYPE_MIDI_GENERIC),
              0);
    EXPECT_EQ(setupChanged.get_future().wait_for(patience), std::future_status::ready);

    // Both clients belong to this process, so neither may pass for a device.
    for (const auto& list : {backend.sources(), backend.destinations()}) {
        for (const MidiEndpointRecord& record : list) {
            EXPECT_NE(record.deviceName.value_or("").rfind("Veltoria Test", 0), 0u)
                << record.deviceName.value_or("");
        }
    }
    EXPECT_FALSE(backend.connect(MidiInputPort::config, 0xFFFF));
    EXPECT_TRUE(backend.connect(MidiInputPort::config, std::nullopt));
    EXPECT_FALSE(backend.sendSysEx(0xFFFF, Bytes{0xF0, 0xF7}));
}

TEST_F(AlsaSequencer, SysExSentThroughMidiThroughComesBackAsPackets) {
    std::optional<std::int32_t> through;
    for (const MidiEndpointRecord& record : backend.sources()) {
        if (record.deviceName == "Midi Through") {
            through = record.uniqueID;
            break;
        }
    }
    if (!through) {
        GTEST_SKIP() << "No Midi Through client (snd-seq-dummy) to loop back through";
    }
    ASSERT_TRUE(backend.connect(MidiInputPort::monitor, *through));
    ASSERT_TRUE(backend.sendSysEx(*through, Bytes{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0xF7}));
    ASSERT_EQ(words_.get_future().wait_for(patience), std::future_status::ready);
    std::lock_guard lock(mutex);
    EXPECT_EQ(received, (Words{0x30047D56, 0x4C010000}));
}

} // namespace
} // namespace veltoria
