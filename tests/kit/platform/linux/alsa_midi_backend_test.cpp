#include "kit/platform/linux/alsa_midi_backend.h"
#include "kit/platform/midi_bytes_to_ump.h"
#include "tests/support/alsa_peer.h"
#include "tests/support/sequencer_skip.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;
using test::AlsaPeer;

// Waits for real sequencer traffic; a generous bound only so that a broken setup fails instead
// of hanging, also under emulation.
constexpr auto patience = std::chrono::seconds(10);
// How long the sequencer stays silent before a test takes it as settled.
constexpr auto quiet = std::chrono::milliseconds(300);

constexpr unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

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

// What the backend delivered, collected from its reader thread.
class Inbox {
public:
    void receive(MidiInputPort port, double hostTime, std::span<const std::uint32_t> words) {
        std::lock_guard lock(mutex_);
        EXPECT_EQ(port, MidiInputPort::monitor);
        EXPECT_GT(hostTime, 0.0);
        words_.insert(words_.end(), words.begin(), words.end());
        changed_.notify_all();
    }
    void setupChanged() {
        std::lock_guard lock(mutex_);
        ++setupChanges_;
        changed_.notify_all();
    }

    int setupChanges() {
        std::lock_guard lock(mutex_);
        return setupChanges_;
    }
    bool waitForSetupChangesBeyond(int count, std::chrono::milliseconds timeout = patience) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return setupChanges_ > count; });
    }
    // The words once at least `count` have arrived; what has arrived when the wait runs out.
    Words waitForWords(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, patience, [&] { return words_.size() >= count; });
        return words_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Words words_;
    int setupChanges_ = 0;
};

// The first listed source or destination of the device `name`.
std::optional<MidiEndpointRecord> find(const std::vector<MidiEndpointRecord>& list,
                                       const std::string& name) {
    for (const MidiEndpointRecord& record : list) {
        if (record.deviceName == name) {
            return record;
        }
    }
    return std::nullopt;
}

class AlsaSequencer : public ::testing::Test {
protected:
    void SetUp() override {
        VELTORIA_REQUIRE_SEQUENCER();
        const auto failure = backend.open(
            "Veltoria Test",
            {[this](MidiInputPort port, double hostTime, std::span<const std::uint32_t> words) {
                 inbox.receive(port, hostTime, words);
             },
             [this] { inbox.setupChanged(); }});
        ASSERT_FALSE(failure) << failure->description();
    }

    SteadyClock clock;
    Inbox inbox;
    // Last, so that its reader thread stops before what the handlers touch goes away.
    AlsaMidiBackend backend{clock};
};

TEST_F(AlsaSequencer, ListingLeavesOutOurClientsAndTheSystemAndKeepsMidiThrough) {
    if (!find(backend.sources(), "Midi Through")) {
        VELTORIA_SKIP_UNLESS_REQUIRED("No Midi Through client (snd-seq-dummy) to list");
    }
    AlsaPeer other("Veltoria Test Other");
    ASSERT_TRUE(other.opened());
    ASSERT_GE(other.createPort("Other Out", readable), 0);
    ASSERT_GE(other.createPort("Other In", writable), 0);

    for (const auto& list : {backend.sources(), backend.destinations()}) {
        for (const MidiEndpointRecord& record : list) {
            const std::string device = record.deviceName.value_or("");
            // Both clients belong to this process, so neither may pass for a device.
            EXPECT_NE(device.rfind("Veltoria Test", 0), 0u) << device;
            EXPECT_NE(device, "System");
        }
        const std::optional<MidiEndpointRecord> through = find(list, "Midi Through");
        ASSERT_TRUE(through.has_value());
        EXPECT_EQ(through->name, "Midi Through Port-0");
        EXPECT_EQ(through->portIndex, 0);
        EXPECT_FALSE(through->driverOwner.has_value()); // a kernel client has no process
        EXPECT_EQ(through->uniqueID, alsaUniqueID({14, 0}));
    }
}

TEST_F(AlsaSequencer, IdsThatNameNoPortAreRefused) {
    EXPECT_FALSE(backend.connect(MidiInputPort::config, 0xFFFF));
    EXPECT_TRUE(backend.connect(MidiInputPort::config, std::nullopt));
    EXPECT_FALSE(backend.sendSysEx(0xFFFF, Bytes{0xF0, 0xF7}));
}

TEST_F(AlsaSequencer, PortsAndClientsAppearingAndVanishingReportSetupChanges) {
    auto peer = std::make_unique<AlsaPeer>("Veltoria Test Peer");
    ASSERT_TRUE(peer->opened());
    int port = -1;
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a port appears", [&] { port = peer->createPort("Peer Out", readable); }},
        {"the port vanishes", [&] { EXPECT_TRUE(peer->deletePort(port)); }},
        {"a port appears again", [&] { port = peer->createPort("Peer Out", readable); }},
        {"its client closes", [&] { peer.reset(); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        // Earlier announcements (the peer's own start among them) may still be on their way:
        // let them pass, so that only this step's can count.
        while (inbox.waitForSetupChangesBeyond(inbox.setupChanges(), quiet)) {
        }
        const int before = inbox.setupChanges();
        step();
        EXPECT_TRUE(inbox.waitForSetupChangesBeyond(before));
    }
}

TEST_F(AlsaSequencer, SysExSentThroughMidiThroughComesBackAsPackets) {
    const std::optional<MidiEndpointRecord> through = find(backend.sources(), "Midi Through");
    if (!through) {
        VELTORIA_SKIP_UNLESS_REQUIRED(
            "No Midi Through client (snd-seq-dummy) to loop back through");
    }
    ASSERT_TRUE(backend.connect(MidiInputPort::monitor, through->uniqueID));
    ASSERT_TRUE(backend.sendSysEx(through->uniqueID, Bytes{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0xF7}));
    EXPECT_EQ(inbox.waitForWords(2), (Words{0x30047D56, 0x4C010000}));
}

// The kernel closes a port's device when its last subscriber leaves, which can lose a message on
// its way: applying the connected source again must leave its subscription standing.
TEST_F(AlsaSequencer, ApplyingTheConnectedSourceAgainKeepsItsSubscription) {
    const std::optional<MidiEndpointRecord> through = find(backend.sources(), "Midi Through");
    if (!through) {
        VELTORIA_SKIP_UNLESS_REQUIRED("No Midi Through client (snd-seq-dummy) to subscribe to");
    }
    // Every subscription made or removed anywhere is announced.
    AlsaPeer watcher("Veltoria Test Watcher");
    const int port = watcher.createPort("Announcements", writable);
    ASSERT_GE(port, 0);
    ASSERT_TRUE(watcher.subscribe(port, {SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE}));
    const auto subscriptionChanges = [&] {
        int changes = 0;
        while (const std::optional<AlsaPeer::Event> event = watcher.next(quiet)) {
            changes += event->type == SND_SEQ_EVENT_PORT_SUBSCRIBED ||
                               event->type == SND_SEQ_EVENT_PORT_UNSUBSCRIBED
                           ? 1
                           : 0;
        }
        return changes;
    };
    subscriptionChanges(); // the watcher's own

    ASSERT_TRUE(backend.connect(MidiInputPort::monitor, through->uniqueID));
    EXPECT_EQ(subscriptionChanges(), 1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(backend.connect(MidiInputPort::monitor, through->uniqueID));
    }
    EXPECT_EQ(subscriptionChanges(), 0);
    ASSERT_TRUE(backend.sendSysEx(through->uniqueID, Bytes{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0xF7}));
    EXPECT_EQ(inbox.waitForWords(2), (Words{0x30047D56, 0x4C010000}));
}

// The descriptor of the one sequencer client this process has open; none unless exactly one is.
std::optional<int> onlySequencerDescriptor() {
    std::optional<int> found;
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == "/dev/snd/seq") {
            ++count;
            found = std::stoi(entry.path().filename().string());
        }
    }
    return count == 1 ? found : std::nullopt;
}

// When the reader's input fails for good, the backend says so once instead of falling silent.
// The failure is made by turning the client's descriptor into a pipe whose writer is gone.
TEST(AlsaMidiBackendInput, AnInputThatStopsIsReportedOnce) {
    VELTORIA_REQUIRE_SEQUENCER();
    std::mutex mutex;
    std::condition_variable reported;
    std::vector<MidiFailure> failures;
    SteadyClock clock;
    AlsaMidiBackend backend(clock);
    MidiBackend::Handlers handlers;
    handlers.inputStopped = [&](const MidiFailure& failure) {
        std::lock_guard lock(mutex);
        failures.push_back(failure);
        reported.notify_all();
    };
    ASSERT_FALSE(backend.open("Veltoria Test", handlers));

    const std::optional<int> descriptor = onlySequencerDescriptor();
    ASSERT_TRUE(descriptor.has_value());
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ::close(pipeEnds[1]);
    ASSERT_GE(::dup2(pipeEnds[0], *descriptor), 0);
    ::close(pipeEnds[0]);
    // The reader waits on the client it polled before; an announcement wakes it onto the pipe.
    AlsaPeer nudge("Veltoria Test Nudge");

    std::unique_lock lock(mutex);
    ASSERT_TRUE(reported.wait_for(lock, patience, [&] { return !failures.empty(); }));
    EXPECT_EQ(failures.front().call, "poll");
    EXPECT_LT(failures.front().status, 0);
    lock.unlock();
    backend.close();
    EXPECT_EQ(failures.size(), 1u);
}

// A System Exclusive message of `size` bytes, its data counting up.
Bytes longSysEx(std::size_t size) {
    Bytes message(size);
    for (std::size_t i = 1; i + 1 < size; ++i) {
        message[i] = static_cast<std::uint8_t>(i % 128);
    }
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}

// A device's driver hands a long message to the sequencer in pieces of its parser's buffer (256
// bytes for a raw-MIDI port), one event each; a program may send it as one event. Either way
// the packets carry the whole message.
TEST_F(AlsaSequencer, SysExLongerThanOneEventsBufferArrivesWhole) {
    const Bytes message = longSysEx(1000);
    const Words expected = MidiBytesToUmp().feed(message);
    struct Route {
        const char* what;
        const char* device;
        std::function<bool(const MidiEndpointRecord&)> send;
    };
    const std::vector<Route> routes = {
        {"sent by us through Midi Through", "Midi Through",
         [&](const MidiEndpointRecord& through) {
             return backend.sendSysEx(through.uniqueID, message);
         }},
        {"written to a raw-MIDI port's device", "Virtual Raw MIDI 0-0",
         [&](const MidiEndpointRecord&) {
             const int fd = ::open("/dev/snd/midiC0D0", O_WRONLY | O_CLOEXEC);
             const bool written = fd >= 0 && ::write(fd, message.data(), message.size()) ==
                                                 static_cast<ssize_t>(message.size());
             if (fd >= 0) {
                 ::close(fd);
             }
             return written;
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        const std::optional<MidiEndpointRecord> source = find(backend.sources(), route.device);
        if (!source) {
            VELTORIA_SKIP_UNLESS_REQUIRED(std::string("No source of ") + route.device);
        }
        // A fresh client each time, so that no earlier traffic is in the words.
        Inbox routeInbox;
        AlsaMidiBackend receiver(clock);
        ASSERT_FALSE(receiver.open(
            "Veltoria Test Receiver",
            {[&](MidiInputPort port, double hostTime, std::span<const std::uint32_t> words) {
                 routeInbox.receive(port, hostTime, words);
             },
             {}}));
        ASSERT_TRUE(receiver.connect(MidiInputPort::monitor, source->uniqueID));
        ASSERT_TRUE(route.send(*source));
        EXPECT_EQ(routeInbox.waitForWords(expected.size()), expected);
    }
}

} // namespace
} // namespace veltoria
