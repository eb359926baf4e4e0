/*
 * Checks the loopback MIDI backend, which models devices as entities holding source and
 * destination endpoints. It converts bytes injected on a source into Universal MIDI Packet words
 * for every input port connected to that source. It also records SysEx sends and lets a responder
 * on each destination answer synchronously. The fixture opens the backend with handlers that
 * record every delivery and count setup-change notices, so each test drives the backend and then
 * compares those records. The tests cover port numbering, notices, connection rules, partly
 * received messages, failures of input, sends and open, handlers that call back into the backend,
 * and silence after close.
 */
#include "kit/platform/midi_bytes_to_ump.h"
#include "tests/support/loopback_midi_backend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace veltoria {
namespace {

using test::LoopbackDevice;
using test::LoopbackMidiBackend;
using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

// One call of the receive handler, with the words copied out of the span so they outlive the call.
struct Delivery {
    MidiInputPort port;
    double hostTime;
    Words words;
    bool operator==(const Delivery&) const = default;
};

// An open loopback backend whose handlers record what they are given.
class LoopbackMidiBackendTest : public ::testing::Test {
protected:
    // open returns a failure or nothing, so ASSERT_FALSE requires a successful open.
    void SetUp() override { ASSERT_FALSE(backend.open("Veltoria", handlers())); }

    MidiBackend::Handlers handlers() {
        return {[this](MidiInputPort port, double hostTime, std::span<const std::uint32_t> words) {
                    deliveries.push_back({port, hostTime, {words.begin(), words.end()}});
                },
                [this] { ++setupChanges; }};
    }

    LoopbackMidiBackend backend;
    std::vector<Delivery> deliveries;
    int setupChanges = 0;
};

TEST_F(LoopbackMidiBackendTest, PortIndexCountsTheDeviceEndpointsThroughItsEntitiesInOrder) {
    LoopbackDevice synth;
    synth.name = "Synth";
    synth.driverOwner = "com.example.driver";
    // Each entity pairs a source list with a destination list; the port index counts each
    // direction separately across the entities, giving 0, 1, 2 to sources 10, 11, 12 and to
    // destinations 20, 21, 22.
    synth.entities = {
        {{{10, "A"}}, {{20, "a"}}}, {{{11, "B"}, {12, "C"}}, {}}, {{}, {{21, "b"}, {22, "c"}}}};
    LoopbackDevice loose;
    loose.standalone = true;
    // A standalone endpoint belongs to no device, so it has no port index, device name or driver
    // owner.
    loose.entities = {{{{30, "Loose", "Loose Display"}}, {}}};
    backend.addDevice(synth);
    backend.addDevice(loose);
    // twoPort numbers sources 100, 101 and destinations 102, 103, names them "Veltoria Port N" and
    // takes the driver owner given.
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 100, "bluetoothd"));

    const std::vector<MidiEndpointRecord> sources = backend.sources();
    const struct {
        std::int32_t id;
        std::optional<int> portIndex;
        std::optional<std::string> device;
    } expected[] = {{10, 0, "Synth"}, {11, 1, "Synth"},     {12, 2, "Synth"},
                    {30, {}, {}},     {100, 0, "Veltoria"}, {101, 1, "Veltoria"}};
    ASSERT_EQ(sources.size(), std::size(expected));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sources[i].uniqueID, expected[i].id);
        EXPECT_EQ(sources[i].portIndex, expected[i].portIndex);
        EXPECT_EQ(sources[i].deviceName, expected[i].device);
    }
    EXPECT_EQ(sources[0].driverOwner, "com.example.driver");
    EXPECT_EQ(sources[3].displayName, "Loose Display");
    EXPECT_EQ(sources[3].driverOwner, std::nullopt);
    EXPECT_EQ(sources[5].name, "Veltoria Port 2");
    EXPECT_EQ(sources[5].driverOwner, "bluetoothd");

    std::vector<std::pair<std::int32_t, std::optional<int>>> destinations;
    for (const MidiEndpointRecord& record : backend.destinations()) {
        destinations.emplace_back(record.uniqueID, record.portIndex);
    }
    EXPECT_EQ(destinations, (std::vector<std::pair<std::int32_t, std::optional<int>>>{
                                {20, 0}, {21, 1}, {22, 2}, {102, 0}, {103, 1}}));
}

TEST_F(LoopbackMidiBackendTest, EverySetupChangeIsNotifiedOnlyWhileOpen) {
    // twoPort with first ID 1 gives sources 1 and 2 and destinations 3 and 4.
    const int handle = backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    EXPECT_TRUE(backend.setOffline(2, true));
    EXPECT_TRUE(backend.sources()[1].offline);
    EXPECT_FALSE(backend.setOffline(99, true));
    EXPECT_TRUE(backend.updateDevice(handle, LoopbackDevice::twoPort("Renamed", 1)));
    backend.notifySetupChanged();
    EXPECT_TRUE(backend.removeDevice(handle));
    EXPECT_FALSE(backend.removeDevice(handle));
    // The five notices are the add, the accepted setOffline, the update, the explicit notice and
    // the first removal; setOffline(99) and the second removal change nothing and send no notice.
    EXPECT_EQ(setupChanges, 5);

    backend.close();
    // The device is still added after close, but no handler runs.
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    EXPECT_EQ(setupChanges, 5);
}

TEST_F(LoopbackMidiBackendTest, InjectedTrafficReachesEveryPortConnectedToItsSource) {
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    ASSERT_TRUE(backend.connect(MidiInputPort::monitor, 1));
    ASSERT_TRUE(backend.connect(MidiInputPort::config, 2));

    // The bytes become the word 0x20903C64, delivered with the given host time; injections without
    // a time arrive with 0.0.
    EXPECT_TRUE(backend.injectBytes(1, Bytes{0x90, 0x3C, 0x64}, 5.0));
    // A System Exclusive message split over two injections arrives once it is whole.
    EXPECT_TRUE(backend.injectBytes(2, Bytes{0xF0, 0x7D, 0x56}));
    EXPECT_TRUE(backend.injectBytes(2, Bytes{0x4C, 0xF7}));
    // Words are delivered as given, without conversion.
    EXPECT_TRUE(backend.injectWords(2, Words{0x10F80000}, 7.5));
    EXPECT_FALSE(backend.injectBytes(99, Bytes{0xF8}));

    EXPECT_EQ(deliveries, (std::vector<Delivery>{
                              {MidiInputPort::monitor, 5.0, {0x20903C64}},
                              {MidiInputPort::config, 0.0, {0x30037D56, 0x4C000000}},
                              {MidiInputPort::config, 7.5, {0x10F80000}},
                          }));

    deliveries.clear();
    // Connecting the monitor port to source 2 moves it off source 1.
    ASSERT_TRUE(backend.connect(MidiInputPort::monitor, 2));
    EXPECT_TRUE(backend.injectBytes(2, Bytes{0xFE}));
    EXPECT_EQ(deliveries.size(), 2u); // both ports now listen to source 2
}

TEST_F(LoopbackMidiBackendTest, ConnectingDisconnectsFirstAndRefusesUnknownSources) {
    const int handle = backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    ASSERT_TRUE(backend.connect(MidiInputPort::monitor, 1));
    // The monitor's old connection is dropped before the unknown source is refused, so the monitor
    // ends connected to nothing.
    EXPECT_FALSE(backend.connect(MidiInputPort::monitor, 3)); // a destination, not a source
    EXPECT_EQ(backend.connectedSource(MidiInputPort::monitor), std::nullopt);

    ASSERT_TRUE(backend.connect(MidiInputPort::monitor, 1));
    EXPECT_TRUE(backend.connect(MidiInputPort::monitor, std::nullopt));
    EXPECT_EQ(backend.connectedSource(MidiInputPort::monitor), std::nullopt);

    ASSERT_TRUE(backend.connect(MidiInputPort::config, 2));
    backend.removeDevice(handle);
    // Removing the device drops the connections to its sources, and re-adding the same IDs does
    // not restore them.
    EXPECT_EQ(backend.connectedSource(MidiInputPort::config), std::nullopt);
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    backend.injectBytes(2, Bytes{0xF8});
    EXPECT_TRUE(deliveries.empty()); // a replugged source has to be connected again
}

TEST_F(LoopbackMidiBackendTest, ReconnectingKeepsAMessageUnderWayUnlessTheLastListenerLeft) {
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    const Bytes message = {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x42, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7};
    // The 15-byte SysEx is split after 10 bytes, so the conversion state must carry over between
    // the two injections.
    const auto first = std::span(message).first(10);
    const auto rest = std::span(message).subspan(10);
    const auto received = [this] {
        Words words;
        for (const Delivery& d : deliveries) {
            words.insert(words.end(), d.words.begin(), d.words.end());
        }
        deliveries.clear();
        return words;
    };

    ASSERT_TRUE(backend.connect(MidiInputPort::config, 2));
    backend.injectBytes(2, first);
    ASSERT_TRUE(backend.connect(MidiInputPort::config, 2)); // the connection stands
    backend.injectBytes(2, rest);
    // Because the conversion state was kept, the two halves give the same words as converting the
    // whole message at once.
    EXPECT_EQ(received(), MidiBytesToUmp().feed(message));

    backend.injectBytes(2, first);
    const Words begun = received();
    // With no port left on source 2, its partial message is dropped, so the rest arrives with no
    // start.
    ASSERT_TRUE(backend.connect(MidiInputPort::config, std::nullopt)); // nobody listens now
    ASSERT_TRUE(backend.connect(MidiInputPort::config, 2));
    backend.injectBytes(2, rest);
    EXPECT_TRUE(received().empty()) << "the rest belongs to no message any more";
    EXPECT_FALSE(begun.empty());
}

TEST_F(LoopbackMidiBackendTest, AFailedInputIsReportedOnceAndDeliversNothingMore) {
    std::vector<MidiFailure> stopped;
    // The third handler receives input failures.
    ASSERT_FALSE(backend.open("Veltoria", {handlers().receive, [] {},
                                           [&](const MidiFailure& f) { stopped.push_back(f); }}));
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    ASSERT_TRUE(backend.connect(MidiInputPort::monitor, 1));
    backend.failInput(MidiFailure{"poll", -19});
    backend.failInput(MidiFailure{"poll", -5});
    backend.injectBytes(1, Bytes{0xF8});
    // Only the first failure is reported; input has already stopped when the second comes.
    EXPECT_EQ(stopped, (std::vector<MidiFailure>{MidiFailure{"poll", -19}}));
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(backend.sendSysEx(3, Bytes{0xF0, 0xF7})) << "sends still work";
}

TEST_F(LoopbackMidiBackendTest, SendsAreRecordedAndAnsweredByTheDestinationResponder) {
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    ASSERT_TRUE(backend.connect(MidiInputPort::config, 2));
    // The responder runs inside sendSysEx to destination 4 and answers by injecting on source 2.
    backend.setResponder(4, [&](std::span<const std::uint8_t> request) {
        EXPECT_EQ(Bytes(request.begin(), request.end()), (Bytes{0xF0, 0x01, 0xF7}));
        backend.injectBytes(2, Bytes{0xF0, 0x02, 0xF7}, 1.0);
    });

    EXPECT_TRUE(backend.sendSysEx(4, Bytes{0xF0, 0x01, 0xF7}));
    // The answer arrived before the send returned.
    EXPECT_EQ(deliveries,
              (std::vector<Delivery>{{MidiInputPort::config, 1.0, {0x30010200, 0x00000000}}}));
    EXPECT_TRUE(backend.sendSysEx(3, Bytes{0xF0, 0x03, 0xF7}));
    EXPECT_EQ(backend.sent(), (std::vector<LoopbackMidiBackend::Sent>{{4, {0xF0, 0x01, 0xF7}},
                                                                      {3, {0xF0, 0x03, 0xF7}}}));
}

TEST_F(LoopbackMidiBackendTest, FailedSendsRecordNothingAndOfflineDestinationsDoNotAnswer) {
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    int answers = 0;
    backend.setResponder(4, [&](std::span<const std::uint8_t>) { ++answers; });
    const Bytes message{0xF0, 0x01, 0xF7};

    // An unknown ID, a source ID and a forced failure are all refused, and none of them is
    // recorded.
    EXPECT_FALSE(backend.sendSysEx(99, message)); // names nothing
    EXPECT_FALSE(backend.sendSysEx(1, message));  // a source
    backend.failSends(true);
    EXPECT_FALSE(backend.sendSysEx(4, message));
    backend.failSends(false);
    EXPECT_TRUE(backend.sent().empty());

    backend.setOffline(4, true);
    // An offline destination still accepts and records the send, but its responder is not called.
    EXPECT_TRUE(backend.sendSysEx(4, message));
    EXPECT_EQ(backend.sent().size(), 1u);
    EXPECT_EQ(answers, 0);
}

TEST_F(LoopbackMidiBackendTest, HandlersMayCallBackIntoTheBackend) {
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    backend.setResponder(4, [&](std::span<const std::uint8_t>) {
        backend.injectBytes(2, Bytes{0xF0, 0x02, 0xF7});
    });
    ASSERT_FALSE(
        backend.open("Veltoria", {[&](MidiInputPort, double, std::span<const std::uint32_t> words) {
                                      deliveries.push_back({MidiInputPort::config, 0, {}});
                                      if (words[0] == 0x20903C64) {
                                          EXPECT_EQ(backend.sources().size(), 2u);
                                          EXPECT_TRUE(backend.sendSysEx(4, Bytes{0xF0, 0xF7}));
                                      }
                                  },
                                  [&] { backend.destinations(); }}));
    backend.connect(MidiInputPort::config, 2);
    backend.injectBytes(2, Bytes{0x90, 0x3C, 0x64});
    backend.notifySetupChanged();
    EXPECT_EQ(deliveries.size(), 2u); // the note, then the responder's answer
}

TEST(LoopbackMidiBackend, AFailingOpenReportsItsFailureAndDeliversNothing) {
    LoopbackMidiBackend backend;
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    backend.failOpen(MidiFailure{"snd_seq_open", -2});
    int calls = 0;
    const auto failure = backend.open(
        "Veltoria", {[&](MidiInputPort, double, std::span<const std::uint32_t>) { ++calls; },
                     [&] { ++calls; }});
    // The configured failure is returned and the backend stays closed, so connect and send fail
    // and no handler ever runs.
    EXPECT_EQ(failure, (MidiFailure{"snd_seq_open", -2}));
    EXPECT_FALSE(backend.isOpen());
    EXPECT_FALSE(backend.connect(MidiInputPort::monitor, 1));
    EXPECT_FALSE(backend.sendSysEx(3, Bytes{0xF0, 0xF7}));
    backend.notifySetupChanged();
    EXPECT_EQ(calls, 0);

    // Clearing the failure lets the next open succeed and set the client name.
    backend.failOpen(std::nullopt);
    EXPECT_FALSE(backend.open("Veltoria", {}));
    EXPECT_EQ(backend.clientName(), "Veltoria");
}

TEST_F(LoopbackMidiBackendTest, NothingIsDeliveredAfterClose) {
    backend.addDevice(LoopbackDevice::twoPort("Veltoria", 1));
    backend.connect(MidiInputPort::monitor, 1);
    backend.close();
    setupChanges = 0;
    // Injecting on a known source still succeeds after close, but nothing is delivered or
    // notified.
    EXPECT_TRUE(backend.injectBytes(1, Bytes{0xF8}));
    backend.notifySetupChanged();
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(setupChanges, 0);
    EXPECT_FALSE(backend.isOpen());
}

} // namespace
} // namespace veltoria
