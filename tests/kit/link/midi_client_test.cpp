/*
 * Checks MIDIClient against a loopback backend, a virtual clock and a main queue. It covers
 * creation and release, how endpoints are listed and named, and how bytes from the monitor and
 * configuration inputs are split among the event buffer, the telemetry buffer and callbacks. It
 * also covers framing checks on send, switching sources, and reports of stopped input or setup
 * changes. The fixture opens a client with a two-port instrument already attached; its callbacks
 * count setup changes and record posted configuration messages. Injected data is visible in the
 * buffers as soon as the inject call returns, but callbacks run only when a test drains `main`, so
 * tests check both before and after draining.
 */
#include "kit/link/midi_client.h"
#include "tests/kit/link/telemetry_bytes.h"
#include "tests/support/loopback_midi_backend.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {
namespace {

using test::encodeSensorFrame;
using test::encodeTouchFrame;
using test::frameAt;
using test::LoopbackDevice;
using test::LoopbackEntity;
using test::LoopbackMidiBackend;
using test::LoopbackPort;
using Bytes = std::vector<std::uint8_t>;

// The instrument's endpoints as the fixture lays them out.
constexpr std::int32_t port1Source = 100;
constexpr std::int32_t port2Source = 101;
// The loopback device lays out this ID for the instrument's second destination; the listing test
// checks it sits at index 1 with port index 1.
constexpr std::int32_t port2Destination = 103;

// A protocol message of `length` bytes with message type `type`; the rest is 7-bit filler.
Bytes veltoMessage(std::uint8_t type, std::size_t length) {
    // Six fixed leading bytes: F0, the three signature bytes and two header bytes, the last of
    // them the message type.
    Bytes bytes{0xF0, 0x7D, 0x56, 0x4C, 0x01, type};
    // Stops one byte short so the closing F7 brings the size to exactly `length`; a length of 7 or
    // less adds no filler and still gives 7 bytes.
    while (bytes.size() + 1 < length) {
        // Each filler byte is its own index masked to 7 bits, so none can look like F0 or F7 even
        // at 300 bytes; veltoMessage(0x42, 10) gets filler 06 07 08.
        bytes.push_back(static_cast<std::uint8_t>(bytes.size() & 0x7F));
    }
    bytes.push_back(0xF7);
    return bytes;
}

// One onConfigMessage call as recorded, with defaulted equality so whole lists can be compared.
struct Posted {
    Bytes bytes;
    double hostTime;
    bool operator==(const Posted&) const = default;
};

// A client on a loopback backend with the instrument attached and the callbacks recording.
class MIDIClientTest : public ::testing::Test {
protected:
    // The instrument is added before create so the client sees it from the start; a failed ASSERT
    // here stops the test before any body runs.
    void SetUp() override {
        backend.addDevice(LoopbackDevice::twoPort("Veltoria", port1Source));
        auto created = MIDIClient::create("Veltoria", events, telemetry, backend, clock, main);
        ASSERT_TRUE(created.ok()) << created.error();
        client = std::move(*created);
        // Both callbacks only record, so a test can count calls after draining the main queue.
        client->onSetupChanged = [this] { ++setupChanges; };
        client->onConfigMessage = [this](const Bytes& bytes, double hostTime) {
            posted.push_back({bytes, hostTime});
        };
    }

    // Injects from the instrument's port 2 with the configuration input connected to it.
    void injectConfig(const Bytes& bytes, double hostTime = 5.0) {
        // Connects the configuration input on every call; the tests call this with the same source
        // again and again, and it succeeds each time.
        ASSERT_TRUE(client->setConfigSource(port2Source));
        ASSERT_TRUE(backend.injectBytes(port2Source, bytes, hostTime));
    }

    // The clock starts at 1234.5, the value the stamping test expects for packets without a host
    // time.
    test::VirtualClock clock{1234.5};
    MainQueue main;
    EventBuffer events{4096};
    TelemetryBuffer telemetry{512};
    LoopbackMidiBackend backend;
    // Declared after everything the client was given, so it is destroyed first; the client keeps
    // the addresses of `events` and `telemetry`, as the open test checks.
    std::unique_ptr<MIDIClient> client;
    int setupChanges = 0;
    std::vector<Posted> posted;
};

// Open fails at port creation; the error names the failing call and its code, and the backend is
// left closed, so nothing opened before the failure stays open.
TEST(MIDIClient, AFailedCreationGivesTheFailedCallAndLeavesNothingOpen) {
    test::VirtualClock clock;
    MainQueue main;
    EventBuffer events(16);
    TelemetryBuffer telemetry(16);
    LoopbackMidiBackend backend;
    backend.failOpen(MidiFailure{"snd_seq_create_simple_port", -12});

    const auto created = MIDIClient::create("Veltoria", events, telemetry, backend, clock, main);

    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), "ALSA snd_seq_create_simple_port failed (error -12)");
    EXPECT_FALSE(backend.isOpen());
}

TEST_F(MIDIClientTest, OpensUnderItsNameAndClosesWhenReleased) {
    EXPECT_EQ(backend.clientName(), "Veltoria");
    EXPECT_EQ(&client->events(), &events);
    EXPECT_EQ(&client->telemetry(), &telemetry);
    // Releasing the client alone must close the backend.
    client.reset();
    EXPECT_FALSE(backend.isOpen());
}

// The Synth device has two entities: one with source 10 and destination 20, and one with sources
// 11 and 12 and no destinations.
TEST_F(MIDIClientTest, ListsEndpointsWithNameFallbacksPortIndexesAndFlags) {
    LoopbackDevice synth;
    synth.name = "Synth";
    synth.driverOwner = "bluetoothd";
    synth.entities = {{{{10, "A", "Alpha"}}, {{20, std::nullopt, ""}}},
                      {{{11, std::nullopt, std::nullopt, true}, {12, "C"}}, {}}};
    LoopbackDevice loose;
    loose.standalone = true;
    loose.entities = {{{{30, "Loose"}}, {}}};
    backend.addDevice(synth);
    backend.addDevice(loose);

    // Instrument ports come first, then devices in order. Port indexes run across all entities of
    // a device, so 10, 11 and 12 get 0, 1 and 2. The display name wins over the name ("Alpha" over
    // "A"). A standalone endpoint has no device name and no index. The last flag is set for Synth
    // because its driver owner counts as Bluetooth.
    const std::vector<MIDIEndpointInfo> expected = {
        {port1Source, "Veltoria Port 1", "Veltoria", 0, false, false},
        {port2Source, "Veltoria Port 2", "Veltoria", 1, false, false},
        {10, "Alpha", "Synth", 0, false, true},
        {11, "Unnamed", "Synth", 1, true, true},
        {12, "C", "Synth", 2, false, true},
        {30, "Loose", std::nullopt, std::nullopt, false, false},
    };
    EXPECT_EQ(client->sources(), expected);

    const std::vector<MIDIEndpointInfo> destinations = client->destinations();
    // The instrument's two destinations and Synth's destination 20.
    ASSERT_EQ(destinations.size(), 3u);
    EXPECT_EQ(destinations[1].id, port2Destination);
    EXPECT_EQ(destinations[1].portIndex, 1);
    // An empty display name and no name fall back to "Unnamed".
    EXPECT_EQ(destinations[2], (MIDIEndpointInfo{20, "Unnamed", "Synth", 0, false, true}));
}

// The device name is prefixed with a dash unless there is none or the name already says it, as
// "Veltoria Port 2" does. The match is case-sensitive, so "veltoria port" still gets the prefix.
TEST(MIDIEndpointInfo, TitleShowsTheDeviceOnlyWhenTheNameDoesNotAlreadySayIt) {
    const struct {
        std::optional<std::string> device;
        std::string name;
        std::string title;
    } cases[] = {
        {std::nullopt, "Virtual In", "Virtual In"},
        {"Veltoria", "Veltoria", "Veltoria"},
        {"Veltoria", "Veltoria Port 2", "Veltoria Port 2"},
        {"A", "B", "A \u2013 B"},
        {"Veltoria", "veltoria port", "Veltoria \u2013 veltoria port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MIDIEndpointInfo info;
        info.deviceName = c.device;
        info.name = c.name;
        EXPECT_EQ(info.title(), c.title);
    }
}

// A device name, when present, decides alone ("Synth" beats a name of "Velto"). The match ignores
// case but not spacing, so "Vel to" fails.
TEST(MIDIEndpointInfo, BelongsToTheInstrumentByItsDeviceNameElseItsOwnName) {
    const struct {
        std::optional<std::string> device;
        std::string name;
        bool isVelto;
    } cases[] = {
        {"VELTORIA", "Port 1", true}, {std::nullopt, "my vElTo port", true},
        {"Synth", "Velto", false}, // the device's name decides
        {"Vel to", "Port", false},    {std::nullopt, "Unnamed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MIDIEndpointInfo info;
        info.deviceName = c.device;
        info.name = c.name;
        EXPECT_EQ(info.isVelto(), c.isVelto);
    }
}

// Changing one flag must change both equality and the hash, so that flag takes part in each.
TEST(MIDIEndpointInfo, EqualityAndHashCoverEveryField) {
    const MIDIEndpointInfo base{7, "Port", "Device", 1, false, false};
    MIDIEndpointInfo other = base;
    EXPECT_EQ(std::hash<MIDIEndpointInfo>{}(base), std::hash<MIDIEndpointInfo>{}(other));
    other.isBluetooth = true;
    EXPECT_NE(base, other);
    EXPECT_NE(std::hash<MIDIEndpointInfo>{}(base), std::hash<MIDIEndpointInfo>{}(other));
}

// "bluetooth" matches in any case, but "BLE" only in capitals, so "blemidi" and "Ble" fail; no
// owner and an empty owner are both false.
TEST(MIDIClient, BluetoothDriverIsAnyCaseBluetoothOrCapitalBLE) {
    const struct {
        std::optional<std::string> owner;
        bool isBluetooth;
    } cases[] = {
        {std::nullopt, false},
        {"bluetoothd", true},
        {"com.apple.BLUETOOTH.driver", true},
        {"com.example.BLEMIDI", true},
        {"com.example.blemidi", false},
        {"com.example.Ble", false},
        {"snd-usb-audio", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner.value_or("(none)"));
        EXPECT_EQ(MIDIClient::isBluetoothDriver(c.owner), c.isBluetooth);
    }
}

// A host time of 0 counts as none and takes client->now(); the monitor events and the telemetry
// frame are stamped alike.
TEST_F(MIDIClientTest, PacketsWithoutAHostTimeAreStampedWithNowOthersKeepTheirs) {
    ASSERT_TRUE(client->setMonitorSource(port1Source));
    EXPECT_DOUBLE_EQ(client->now(), 1234.5);
    backend.injectBytes(port1Source, Bytes{0x90, 60, 100}, 0);
    backend.injectBytes(port1Source, Bytes{0x80, 60, 0}, 77.25);
    // The monitor is on port 1, so the frame on port 2 reaches only telemetry and the event buffer
    // holds just the two notes.
    injectConfig(encodeSensorFrame(frameAt(3)), 0);

    const auto drained = events.drain();
    ASSERT_EQ(drained.events.size(), 2u);
    EXPECT_DOUBLE_EQ(drained.events[0].hostTime, 1234.5);
    EXPECT_DOUBLE_EQ(drained.events[1].hostTime, 77.25);
    const auto frames = telemetry.drain();
    ASSERT_EQ(frames.items.size(), 1u);
    EXPECT_DOUBLE_EQ(frames.items[0].hostTime, 1234.5);
}

// The frame carries acceleration and the IMU flag to show that it comes out of the buffer field
// for field, with the packet's host time.
TEST_F(MIDIClientTest, SensorFramesGoToTheTelemetryBufferAndAreNotPosted) {
    TelemetryFrame frame = frameAt(42, 123456);
    frame.accelMg = {-12, 34, 1000};
    frame.flags = TelemetryFrame::flagIMUValid;
    // With both inputs on the same source each sees the frame once: the configuration input
    // hands it to the telemetry buffer, the monitor lists it as one event.
    ASSERT_TRUE(client->setMonitorSource(port2Source));
    injectConfig(encodeSensorFrame(frame), 9.5);

    const auto drained = telemetry.drain();
    ASSERT_EQ(drained.items.size(), 1u);
    EXPECT_EQ(drained.items[0], (TimedFrame{frame, 9.5}));
    // A sensor frame never goes to onConfigMessage, so nothing is queued on the main thread.
    EXPECT_EQ(main.pending(), 0u);
    const auto listed = events.drain().events;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].message, (MIDIMessage::SysEx{encodeSensorFrame(frame), false}));
    EXPECT_DOUBLE_EQ(listed[0].hostTime, 9.5);
}

TEST_F(MIDIClientTest, EachInputReassemblesItsOwnSysEx) {
    // Half a message on one input is not finished by the rest arriving on the other.
    const std::vector<std::uint32_t> words = UMP::sysex7Words(veltoMessage(0x42, 10), 0);
    ASSERT_EQ(words.size(), 4u);
    for (const bool monitorFirst : {true, false}) {
        SCOPED_TRACE(monitorFirst ? "start on the monitor" : "start on the configuration input");
        // Each round starts a new client, so neither input is holding a message from the round
        // before.
        client.reset(); // a fresh client, with no message open on either input
        auto created = MIDIClient::create("Veltoria", events, telemetry, backend, clock, main);
        ASSERT_TRUE(created.ok());
        client = std::move(*created);
        ASSERT_TRUE(client->setMonitorSource(port1Source));
        ASSERT_TRUE(client->setConfigSource(port2Source));
        const std::int32_t first = monitorFirst ? port1Source : port2Source;
        const std::int32_t second = monitorFirst ? port2Source : port1Source;

        backend.injectWords(first, std::span(words).first(2), 1.0);
        backend.injectWords(second, std::span(words).subspan(2), 2.0);
        // drain returns the number of tasks run; zero means the configuration input posted
        // nothing, and the empty event buffer means the monitor listed nothing.
        EXPECT_EQ(main.drain(), 0u);
        EXPECT_TRUE(events.drain().events.empty());
    }
}

// The touch list for frame 8 arrives before sensor frame 8 and waits for it. Alone it yields no
// telemetry item; joined, 16383 becomes 1.0 and 0 becomes 0.0.
TEST_F(MIDIClientTest, TouchListsJoinTheirSensorFrame) {
    injectConfig(encodeTouchFrame(8, {{16383, 0}}));
    injectConfig(encodeSensorFrame(frameAt(8)));

    const auto drained = telemetry.drain();
    ASSERT_EQ(drained.items.size(), 1u);
    ASSERT_TRUE(drained.items[0].frame.multiTouches.has_value());
    EXPECT_EQ(drained.items[0].frame.multiTouches->size(), 1u);
    EXPECT_EQ((*drained.items[0].frame.multiTouches)[0], (TouchContact{1.0, 0.0}));
    EXPECT_EQ(main.pending(), 0u);
}

// A sensor-type message is kept only at its exact length, so 53 and 55 bytes are both dropped. A
// 65-byte message is truncated by reassembly and then dropped. Four bytes are too few for the full
// signature.
TEST_F(MIDIClientTest, ConfigPortDropsWhatIsNotAProtocolMessageOrAFrameThatFailsToDecode) {
    Bytes unknownFormat = encodeSensorFrame(frameAt(1));
    unknownFormat[7] = 0x02; // a frame format this side does not know
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"sensor type but 53 bytes", veltoMessage(0x50, 53)},
        {"sensor type but 55 bytes", veltoMessage(0x50, 55)},
        {"sensor frame the decoder refuses", unknownFormat},
        {"touch type that does not decode", veltoMessage(0x51, 9)},
        {"65 bytes, reassembled truncated", veltoMessage(0x42, 65)},
        {"another maker's SysEx", Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
        {"too short for the signature", Bytes{0xF0, 0x7D, 0x56, 0xF7}},
        {"note on", Bytes{0x90, 60, 100}},
        {"real-time clock", Bytes{0xF8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        injectConfig(c.bytes);
        // Every case must leave nothing posted, nothing queued and no telemetry.
        EXPECT_EQ(main.drain(), 0u);
        EXPECT_TRUE(posted.empty());
        EXPECT_TRUE(telemetry.drain().items.empty());
    }
}

TEST_F(MIDIClientTest, OtherProtocolMessagesArePostedOneCallEach) {
    // Signature only, with no type byte, is still a protocol message and gets posted.
    const Bytes shortest{0xF0, 0x7D, 0x56, 0x4C, 0xF7};
    // 64 bytes is the longest message posted whole; the 65-byte case above is truncated.
    const Bytes longest = veltoMessage(0x42, 64);
    injectConfig(shortest, 2.0);
    // Two messages in one run, with a sensor frame between them that is not posted.
    Bytes run = veltoMessage(0x7F, 10);
    const Bytes frame = encodeSensorFrame(frameAt(1));
    run.insert(run.end(), frame.begin(), frame.end());
    run.insert(run.end(), longest.begin(), longest.end());
    // The run holds three messages back to back; each is split out separately, and both posted
    // ones carry the run's host time 3.0.
    injectConfig(run, 3.0);

    EXPECT_TRUE(posted.empty()); // only on the main thread
    // Three posts in all: the shortest message, then the two from the run in arrival order.
    EXPECT_EQ(main.drain(), 3u);
    const std::vector<Posted> expected = {
        {shortest, 2.0}, {veltoMessage(0x7F, 10), 3.0}, {longest, 3.0}};
    EXPECT_EQ(posted, expected);
    EXPECT_EQ(telemetry.drain().items.size(), 1u);
}

// The monitor caps SysEx at 256 bytes: the 300-byte message keeps its first 256 bytes and is
// flagged truncated, while exactly 256 bytes is kept whole. Raw UMP words are listed one event
// each, with a utility word as Other.
TEST_F(MIDIClientTest, MonitorPortKeepsEveryMessageIncludingTruncatedSysEx) {
    ASSERT_TRUE(client->setMonitorSource(port1Source));
    Bytes huge = veltoMessage(0x42, 300);
    backend.injectBytes(port1Source, huge, 1.0);
    backend.injectBytes(port1Source, veltoMessage(0x42, 256), 2.0);
    const std::uint32_t words[] = {0x20903C64, 0x00000000, 0x20B00740}; // note, utility, CC
    backend.injectWords(port1Source, words, 3.0);

    const auto drained = events.drain();
    ASSERT_EQ(drained.events.size(), 5u);
    const auto* truncated = drained.events[0].message.as<MIDIMessage::SysEx>();
    ASSERT_NE(truncated, nullptr);
    EXPECT_TRUE(truncated->truncated);
    EXPECT_EQ(truncated->bytes.size(), 256u);
    const auto* whole = drained.events[1].message.as<MIDIMessage::SysEx>();
    ASSERT_NE(whole, nullptr);
    EXPECT_FALSE(whole->truncated);
    EXPECT_EQ(whole->bytes, veltoMessage(0x42, 256));
    EXPECT_EQ(drained.events[2].message, (MIDIMessage::NoteOn{0, 60, 100}));
    EXPECT_EQ(drained.events[3].message, (MIDIMessage::Other{0}));
    EXPECT_EQ(drained.events[4].message, (MIDIMessage::ControlChange{0, 7, 64}));
    EXPECT_DOUBLE_EQ(drained.events[4].hostTime, 3.0);
    EXPECT_EQ(main.pending(), 0u);
    EXPECT_TRUE(telemetry.drain().items.empty());
}

// Each refusal happens before the backend is reached, as the empty sent list then shows: over 64
// bytes, empty input, a missing F7 or F0, or an unknown destination.
TEST_F(MIDIClientTest, SendRefusesBadFramingAndUnknownDestinationsWithoutSending) {
    Bytes noEnd = veltoMessage(0x01, 8);
    noEnd.back() = 0x00;
    Bytes noStart = veltoMessage(0x01, 8);
    noStart.front() = 0x00;
    const struct {
        const char* what;
        Bytes bytes;
        std::int32_t destination;
    } cases[] = {
        {"65 bytes", veltoMessage(0x03, 65), port2Destination},
        {"empty", {}, port2Destination},
        {"no F7 at the end", noEnd, port2Destination},
        {"no F0 at the start", noStart, port2Destination},
        {"unknown destination", veltoMessage(0x01, 8), 9999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(client->send(c.bytes, c.destination));
    }
    EXPECT_TRUE(backend.sent().empty());

    // A well-formed message still reports false when the backend's send fails.
    backend.failSends(true);
    EXPECT_FALSE(client->send(veltoMessage(0x01, 8), port2Destination));
}

TEST_F(MIDIClientTest, SendHandsTheWholeMessageToTheDestination) {
    const Bytes longest = veltoMessage(0x03, 64);
    // A byte above 0x7F inside the message is sent as its 7-bit value, as packing would.
    const Bytes stray{0xF0, 0x7D, 0x56, 0x4C, 0x81, 0xF7};
    // Exactly 64 bytes is accepted here, while 65 is refused above.
    EXPECT_TRUE(client->send(longest, port2Destination));
    EXPECT_TRUE(client->send(stray, port2Destination));
    const std::vector<LoopbackMidiBackend::Sent> expected = {
        {port2Destination, longest}, {port2Destination, {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0xF7}}};
    EXPECT_EQ(backend.sent(), expected);
}

// Setting nullopt disconnects the monitor. A refused source (4242) still leaves the configuration
// input disconnected and unset, because it disconnects before it tries. The monitor stays as it
// was.
TEST_F(MIDIClientTest, ChangingASourceDisconnectsFirst) {
    ASSERT_TRUE(client->setMonitorSource(port1Source));
    EXPECT_EQ(backend.connectedSource(MidiInputPort::monitor), port1Source);
    EXPECT_EQ(client->monitorSource(), port1Source);

    EXPECT_TRUE(client->setMonitorSource(std::nullopt));
    EXPECT_EQ(backend.connectedSource(MidiInputPort::monitor), std::nullopt);
    EXPECT_EQ(client->monitorSource(), std::nullopt);

    ASSERT_TRUE(client->setConfigSource(port2Source));
    EXPECT_FALSE(client->setConfigSource(4242));
    EXPECT_EQ(backend.connectedSource(MidiInputPort::config), std::nullopt);
    EXPECT_EQ(client->configSource(), std::nullopt);
    EXPECT_EQ(backend.connectedSource(MidiInputPort::monitor), std::nullopt);
}

TEST_F(MIDIClientTest, ChangingTheSourceKeepsAMessageInProgress) {
    // The decoder is not reset: a message begun by one source is finished by the next.
    backend.addDevice(LoopbackDevice::twoPort("Other", 200));
    const std::vector<std::uint32_t> words = UMP::sysex7Words(veltoMessage(0x42, 10), 0);
    ASSERT_EQ(words.size(), 4u);
    ASSERT_TRUE(client->setConfigSource(port2Source));
    backend.injectWords(port2Source, std::span(words).first(2), 1.0);
    ASSERT_TRUE(client->setConfigSource(201));
    backend.injectWords(201, std::span(words).subspan(2), 2.0);

    main.drain();
    // The message is posted whole, with the host time of the packet that finished it.
    EXPECT_EQ(posted, (std::vector<Posted>{{veltoMessage(0x42, 10), 2.0}}));
}

TEST_F(MIDIClientTest, StoppedInputIsReportedOnTheMainThreadWhileSendsGoOn) {
    // A failing reader used to end in silence: sends worked, nothing arrived, and the user saw
    // only time-outs.
    std::vector<std::string> stopped;
    // The callback only records, so the test can see when it runs.
    client->onInputStopped = [&](const std::string& failure) { stopped.push_back(failure); };
    ASSERT_TRUE(client->setConfigSource(port2Source));
    backend.failInput(MidiFailure{"poll", -19});
    EXPECT_TRUE(stopped.empty()); // only on the main thread
    // The stop is reported once on the main queue, with the failing call and its code in the same
    // text as creation errors.
    EXPECT_EQ(main.drain(), 1u);
    EXPECT_EQ(stopped, std::vector<std::string>{"ALSA poll failed (error -19)"});

    // After the stop, incoming data posts nothing, yet sends still succeed.
    backend.injectBytes(port2Source, Bytes{0xF0, 0x7D, 0x56, 0x4C, 0xF7});
    EXPECT_EQ(main.drain(), 0u);
    EXPECT_TRUE(client->send(veltoMessage(0x01, 8), port2Destination));
}

TEST_F(MIDIClientTest, SetupChangesArePostedToTheMainThreadOnlyWhileTheClientLives) {
    // Adding a device raises a setup notification of its own, so with the explicit one two tasks
    // are queued.
    backend.addDevice(LoopbackDevice::twoPort("Other", 200));
    backend.notifySetupChanged();
    EXPECT_EQ(setupChanges, 0);
    EXPECT_EQ(main.drain(), 2u);
    EXPECT_EQ(setupChanges, 2);

    // With no callback the notification is still queued and run, but nothing is counted.
    client->onSetupChanged = nullptr;
    backend.notifySetupChanged();
    EXPECT_EQ(main.drain(), 1u);
    EXPECT_EQ(setupChanges, 2);

    // Work posted before the client was released finds it gone.
    client->onSetupChanged = [this] { ++setupChanges; };
    backend.notifySetupChanged();
    injectConfig(Bytes{0xF0, 0x7D, 0x56, 0x4C, 0xF7});
    // One setup notice and one configuration message are queued while the client lives.
    EXPECT_EQ(main.pending(), 2u);
    client.reset();
    backend.notifySetupChanged();
    // The notice after release queues nothing; the two queued tasks run and find no client, so
    // nothing is counted or posted.
    EXPECT_EQ(main.drain(), 2u);
    EXPECT_EQ(setupChanges, 2);
    EXPECT_TRUE(posted.empty());
}

} // namespace
} // namespace veltoria
