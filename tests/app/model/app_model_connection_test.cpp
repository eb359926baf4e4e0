/*
 * Drives the application model through AppModelRig, which joins a loopback MIDI backend, a
 * simulated instrument, a scheduler and a clock. The tests check how DeviceLink chooses endpoints,
 * connects the configuration session and reacts to setup changes, failures and USB replugs. Each
 * test builds its own rig and sets settings or backend state before start() where the launch state
 * matters. It then advances simulated time with run(), step() or scheduler.advance() plus
 * main.drain(). It asserts on the session phase, the chosen endpoint IDs, the error text and how
 * many messages of each type the instrument received. Each data-driven test pairs a _data slot,
 * which adds columns and rows, with a slot of the same name that fetches them.
 */
#include "tests/app/support/app_model_rig.h"

#include <QTest>

#include <algorithm>

namespace veltoria {

using Kind = ConfigSession::Phase::Kind;
using MessageType = VeltoProtocol::MessageType;
using test::AppModelRig;
using test::encodeSensorFrame;
using test::LoopbackDevice;
using test::LoopbackEntity;
using test::LoopbackPort;

namespace {

// Maps an endpoint list onto its IDs in the same order, so the order-sensitive checks compare
// plain vectors; an empty list gives an empty vector.
std::vector<std::int32_t> ids(const std::vector<MIDIEndpointInfo>& list) {
    std::vector<std::int32_t> out;
    for (const MIDIEndpointInfo& e : list) {
        out.push_back(e.id);
    }
    return out;
}

// A device with only the instrument's port-1 source, as a Bluetooth MIDI link offers it.
LoopbackDevice bluetoothInstrument(std::int32_t sourceID) {
    LoopbackDevice device;
    device.name = "Veltoria BLE";
    device.driverOwner = "bluetoothd";
    // The entity holds a single port in its first list and an empty second list, so the device
    // offers one source and nothing else.
    device.entities = {LoopbackEntity{{LoopbackPort(sourceID, "Bluetooth")}, {}}};
    return device;
}

} // namespace

class AppModelConnectionTest : public QObject {
    Q_OBJECT

private slots:
    // Before plugInMIDI the lists are empty and the phase stays disconnected. After it, automatic
    // connection picks port 2 for configuration and port 1 for the monitor, and the handshake
    // reaches ready within half a second of simulated time.
    void connectsAutomaticallyWhenTheInstrumentAppears() {
        AppModelRig rig;
        rig.start();
        rig.run(0.2);
        QCOMPARE(rig.phase(), Kind::disconnected);
        QVERIFY(rig.model->link().sources().empty());

        rig.plugInMIDI();
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::ready);
        QCOMPARE(rig.model->link().configSourceID(), std::optional(AppModelRig::port2Source));
        QCOMPARE(rig.model->link().configDestinationID(),
                 std::optional(AppModelRig::port2Destination));
        QCOMPARE(rig.model->link().monitorSourceID(), std::optional(AppModelRig::port1Source));
        QVERIFY(rig.model->link().veltoDetected());
        QVERIFY(rig.model->link().destinationLooksLikeVelto());
        // The draft took the instrument's sound during the handshake.
        QCOMPARE(rig.model->sound().draft(), rig.device.settings());
    }

    // autoConnect is stored false before start(), so plugging in sends no hello. The endpoint
    // choice is still made, so a manual connectConfig() reaches ready without choosing any port.
    void doesNotConnectAutomaticallyWhenSwitchedOff() {
        AppModelRig rig;
        rig.settings.setBool("autoConnect", false);
        rig.start();
        rig.plugInMIDI();
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::disconnected);
        QCOMPARE(rig.count(MessageType::hello), 0);
        // The ports are still chosen, so Connect works at once.
        rig.model->link().connectConfig();
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::ready);
    }

    // A silent instrument lets the handshake end in failed within one second. The single hello
    // counted afterwards shows that a later setup change does not start a new session, even once
    // the instrument answers again.
    void aFailedSessionIsNotReconnectedBySetupChanges() {
        AppModelRig rig;
        rig.device.setSilent(true);
        rig.startConnected();
        rig.run(1.0);
        QCOMPARE(rig.phase(), Kind::failed);

        rig.device.setSilent(false);
        rig.backend.notifySetupChanged();
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::failed);
        QCOMPARE(rig.count(MessageType::hello), 1);
    }

    // The slot records both list sizes and the configuration destination each time changed fires.
    // One emission after one drain, with two entries in each list and port2Destination chosen,
    // shows that the lists and the choice are all set before a single announcement.
    void anEndpointChangeIsAnnouncedOnceWithEveryListAndChoiceInPlace() {
        AppModelRig rig;
        rig.start();
        rig.run(0.2);
        struct Seen {
            std::size_t sources;
            std::size_t destinations;
            std::optional<std::int32_t> configDestination;
        };
        std::vector<Seen> seen;
        QObject::connect(&rig.model->link(), &DeviceLink::changed, [&] {
            seen.push_back({rig.model->link().sources().size(),
                            rig.model->link().destinations().size(),
                            rig.model->link().configDestinationID()});
        });
        // autoConnect is switched off after start() so that no session traffic adds emissions to
        // the one being counted.
        rig.settings.setBool("autoConnect", false);
        rig.plugInMIDI();
        rig.main.drain(); // the setup change: one refresh of the lists
        QCOMPARE(seen.size(), std::size_t(1));
        QCOMPARE(seen[0].sources, std::size_t(2));
        QCOMPARE(seen[0].destinations, std::size_t(2));
        QCOMPARE(seen[0].configDestination, std::optional(AppModelRig::port2Destination));
    }

    // Advances time in 10 ms steps for at most 30 rounds and sums what each main.drain() returns.
    // linkHeard equal to that sum means each delivered reply produced exactly one
    // DeviceLink::changed. The check inside the sound slot requires the draft to equal the
    // acknowledged configuration whenever SoundEditing::changed fires.
    void eachConfigurationReplyIsAnnouncedOnceWithTheDraftAlreadyFollowingIt() {
        AppModelRig rig;
        rig.settings.setBool("autoConnect", false);
        rig.plugInMIDI();
        rig.start();
        // The step lets the model take in the plugged device before the connection is asked for.
        rig.step();
        rig.model->link().connectConfig();

        int linkHeard = 0;
        int soundHeard = 0;
        QObject::connect(&rig.model->link(), &DeviceLink::changed, [&] { ++linkHeard; });
        QObject::connect(&rig.model->sound(), &SoundEditing::changed, [&] {
            ++soundHeard;
            // The session's news and the draft that follows it arrive together.
            QCOMPARE(rig.model->sound().draft(), *rig.model->link().session().acknowledged());
        });
        int replies = 0;
        for (int i = 0; i < 30 && rig.phase() != Kind::ready; ++i) {
            rig.scheduler.advance(0.01);
            replies += static_cast<int>(rig.main.drain());
        }
        QCOMPARE(rig.phase(), Kind::ready);
        QCOMPARE(linkHeard, replies);
        // soundHeard is only bounded: at least one reply updates the draft, and the sound never
        // announces more often than replies arrive.
        QVERIFY(soundHeard >= 1);
        QVERIFY(soundHeard <= replies);
    }

    // In the first row the USB instrument is added after the Bluetooth device, so the Bluetooth
    // source is listed first, yet port1Source must win. In the second row only the Bluetooth
    // source, ID 500, exists, and it is chosen.
    void theMonitorPrefersAWiredPort1SourceOverABluetoothOne_data() {
        QTest::addColumn<bool>("withUSB");
        QTest::addColumn<int>("expected");
        QTest::newRow("Bluetooth listed before USB") << true << int(AppModelRig::port1Source);
        QTest::newRow("Bluetooth only") << false << 500;
    }
    void theMonitorPrefersAWiredPort1SourceOverABluetoothOne() {
        QFETCH(bool, withUSB);
        QFETCH(int, expected);
        AppModelRig rig;
        rig.backend.addDevice(bluetoothInstrument(500));
        if (withUSB) {
            rig.plugInMIDI();
        }
        rig.start();
        // instrumentSource(false) must return an entry here. Its ID, the recorded monitor choice
        // and the backend's monitor subscription must all be the same.
        QCOMPARE(rig.model->link().instrumentSource(false)->id, expected);
        QCOMPARE(rig.model->link().monitorSourceID(), std::optional<std::int32_t>(expected));
        QCOMPARE(rig.backend.connectedSource(MidiInputPort::monitor),
                 std::optional<std::int32_t>(expected));
    }

    void offlinePortsArePreselectedButConnectOnlyOnceOnline() {
        AppModelRig rig;
        rig.plugInMIDI();
        // 100 and 101 are the instrument's sources and 102 and 103 its destinations, matching the
        // list order checked in theListsAreWhatTheBackendGivesInItsOrder. Marking all four offline
        // leaves them choosable but not usable.
        for (std::int32_t id : {100, 101, 102, 103}) {
            rig.backend.setOffline(id, true);
        }
        rig.start();
        rig.run(0.5);
        QCOMPARE(rig.model->link().configSourceID(), std::optional(AppModelRig::port2Source));
        QCOMPARE(rig.model->link().configDestinationID(),
                 std::optional(AppModelRig::port2Destination));
        QCOMPARE(rig.model->link().monitorSourceID(), std::optional(AppModelRig::port1Source));
        // While the ports are offline the instrument is not detected and no session starts.
        QVERIFY(!rig.model->link().veltoDetected());
        QCOMPARE(rig.phase(), Kind::disconnected);

        for (std::int32_t id : {100, 101, 102, 103}) {
            rig.backend.setOffline(id, false);
        }
        // Bringing the ports back online needs no call on the model; running the rig alone reaches
        // ready.
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::ready);
    }

    // The synth is added first, gets IDs 200 to 203 and comes first in both lists. The model keeps
    // the backend's order instead of sorting, and its lists equal the client's.
    void theListsAreWhatTheBackendGivesInItsOrder() {
        AppModelRig rig;
        rig.backend.addDevice(LoopbackDevice::twoPort("Synth", 200));
        rig.plugInMIDI();
        rig.start();
        QCOMPARE(ids(rig.model->link().sources()), (std::vector<std::int32_t>{200, 201, 100, 101}));
        QCOMPARE(ids(rig.model->link().destinations()),
                 (std::vector<std::int32_t>{202, 203, 102, 103}));
        QCOMPARE(rig.model->link().sources(), rig.model->link().client()->sources());
        QCOMPARE(rig.model->link().source(201)->deviceName, std::optional<std::string>("Synth"));
        // An unknown ID and nullopt both give an empty result.
        QVERIFY(!rig.model->link().source(999));
        QVERIFY(!rig.model->link().source(std::nullopt));
    }

    void aFailedClientLeavesTheListsEmptyAndTheTickRunning() {
        AppModelRig rig;
        // Creating the MIDI client fails with this call name and code. The model turns them into
        // the message checked below, keeps client() null and lists nothing, while USB device 7 is
        // still found.
        rig.backend.failOpen(MidiFailure{"snd_seq_open", -2});
        rig.plugInMIDI();
        rig.plugInUSB(7);
        rig.start();
        rig.run(1.0);
        QVERIFY(rig.model->link().client() == nullptr);
        QCOMPARE(rig.model->link().midiError(),
                 std::optional<std::string>("ALSA snd_seq_open failed (error -2)"));
        QVERIFY(rig.model->link().sources().empty());
        QVERIFY(rig.model->link().destinations().empty());
        QCOMPARE(rig.phase(), Kind::disconnected);
        // The tick still scans USB, and the creation failure is not cleared by a monitor choice.
        QVERIFY(rig.model->link().usb().info);
        rig.model->link().setMonitorSourceID(std::nullopt);
        QVERIFY(rig.model->link().midiError());
    }

    void aStoppedInputIsShownAndTheEndpointsAreListedAgain() {
        // A failing reader thread used to end in silence: sends went on, nothing came back and
        // the user saw only time-outs.
        AppModelRig rig;
        rig.startConnected();
        QCOMPARE(rig.phase(), Kind::ready);
        // The instrument goes while the notifications are gone with the input.
        rig.backend.muteSetupChanges(true);
        rig.backend.removeDevice(rig.midiHandle);
        // With setup notifications muted, the input failure is the only sign of the removal. The
        // empty source list after one step shows that this failure alone makes the model list the
        // endpoints again.
        rig.backend.failInput(MidiFailure{"poll", -19});
        rig.step();
        QCOMPARE(rig.model->link().midiError(),
                 std::optional<std::string>("ALSA poll failed (error -19)"));
        QVERIFY(rig.model->link().sources().empty());
        QCOMPARE(rig.phase(), Kind::disconnected);
        // Listening to a source again does not hide that nothing can be received.
        rig.model->link().setMonitorSourceID(std::nullopt);
        QVERIFY(rig.model->link().midiError());
    }

    void anUnrelatedPortAppearingCostsNothingUnderWay() {
        // Every setup change re-applied both inputs by unsubscribing and subscribing again; the
        // source's device closed in between and lost the message it was sending.
        AppModelRig rig;
        rig.startConnected();
        TelemetryFrame frame;
        frame.seq = 40;
        const auto bytes = encodeSensorFrame(frame);
        // The frame's bytes are split in half with a setup change between the halves. The one
        // extra frame counted at the end requires the bytes received before the change to survive
        // the re-subscription.
        const auto half = std::span(bytes).first(bytes.size() / 2);
        const auto rest = std::span(bytes).subspan(bytes.size() / 2);
        // The live count is taken as a baseline so the check does not depend on frames received
        // earlier.
        const auto received = rig.model->link().liveTelemetry().framesReceived();

        rig.backend.injectBytes(AppModelRig::port2Source, half, rig.clock.now());
        rig.backend.addDevice(LoopbackDevice::twoPort("Synth", 200));
        rig.step(); // the setup change reaches the model and both inputs are applied again
        rig.backend.injectBytes(AppModelRig::port2Source, rest, rig.clock.now());
        rig.step();
        QCOMPARE(rig.model->link().liveTelemetry().framesReceived(), received + 1);
        QCOMPARE(rig.backend.connectedSource(MidiInputPort::config),
                 std::optional(AppModelRig::port2Source));
    }

    void unpluggingDisconnectsAtTheNextSetupChangeAndKeepsTheIds() {
        AppModelRig rig;
        rig.startConnected();
        QCOMPARE(rig.phase(), Kind::ready);
        // Removing the device disconnects at the next step and raises sessionRevision. The
        // configuration IDs are kept, so plugging the device back in reconnects without choosing
        // again.
        const int revision = rig.model->link().sessionRevision();

        rig.backend.removeDevice(rig.midiHandle);
        rig.step();
        QCOMPARE(rig.phase(), Kind::disconnected);
        QVERIFY(rig.model->link().sessionRevision() > revision);
        QCOMPARE(rig.model->link().configSourceID(), std::optional(AppModelRig::port2Source));
        QCOMPARE(rig.model->link().configDestinationID(),
                 std::optional(AppModelRig::port2Destination));

        rig.plugInMIDI();
        rig.run(0.5);
        QCOMPARE(rig.phase(), Kind::ready);
    }

    void choosingAnotherConfigurationEndpointDisconnects_data() {
        QTest::addColumn<bool>("source");
        QTest::addColumn<int>("id"); // -1: none chosen
        QTest::addColumn<bool>("disconnects");
        // Choosing the synth's 201 or 203, or no source at all, must drop a ready session;
        // choosing the current port 2 endpoint again must leave it ready.
        QTest::newRow("another source") << true << 201 << true;
        QTest::newRow("another destination") << false << 203 << true;
        QTest::newRow("no source") << true << -1 << true;
        QTest::newRow("the same source") << true << int(AppModelRig::port2Source) << false;
        QTest::newRow("the same destination")
            << false << int(AppModelRig::port2Destination) << false;
    }
    void choosingAnotherConfigurationEndpointDisconnects() {
        QFETCH(bool, source);
        QFETCH(int, id);
        QFETCH(bool, disconnects);
        // Maps the -1 row value to nullopt, meaning no endpoint chosen.
        const std::optional<std::int32_t> chosen =
            id < 0 ? std::nullopt : std::optional<std::int32_t>(id);
        AppModelRig rig;
        rig.backend.addDevice(LoopbackDevice::twoPort("Synth", 200));
        rig.startConnected();
        QCOMPARE(rig.phase(), Kind::ready);

        if (source) {
            rig.model->link().setConfigSourceID(chosen);
        } else {
            rig.model->link().setConfigDestinationID(chosen);
        }
        // The phase changes inside the setter itself, with no run() or step() in between.
        QCOMPARE(rig.phase(), disconnects ? Kind::disconnected : Kind::ready);
    }

    void aMonitorSourceFailureIsClearedByALaterWorkingChoice() {
        AppModelRig rig;
        const int synth = rig.backend.addDevice(LoopbackDevice::twoPort("Synth", 200));
        rig.startConnected();
        QVERIFY(!rig.model->link().midiError());

        // The synth goes away before its setup change arrives, so the pick cannot be listened to.
        rig.backend.removeDevice(synth);
        // Source 200 belongs to the removed synth, so subscribing fails and the error becomes
        // monitorSourceFailure.
        rig.model->link().setMonitorSourceID(200);
        QCOMPARE(rig.model->link().midiError(),
                 std::optional<std::string>(DeviceLink::monitorSourceFailure));

        // Used to stay for the rest of the run, hiding Connect behind "MIDI is unavailable".
        rig.model->link().setMonitorSourceID(AppModelRig::port1Source);
        QVERIFY(!rig.model->link().midiError());
        QCOMPARE(rig.backend.connectedSource(MidiInputPort::monitor),
                 std::optional(AppModelRig::port1Source));

        // Once the instrument is removed too, choosing port1Source fails again. Choosing no
        // monitor source then clears the error, since nothing has to be subscribed.
        rig.backend.removeDevice(rig.midiHandle);
        rig.model->link().setMonitorSourceID(AppModelRig::port1Source);
        QVERIFY(rig.model->link().midiError());
        rig.model->link().setMonitorSourceID(std::nullopt);
        QVERIFY(!rig.model->link().midiError());
    }

    // Runs the replug check with automatic connection on and off. With it off the test connects by
    // hand once, so both rows start ready.
    void aUSBReplugDisconnectsAndReconnectsWhenAllowed_data() {
        QTest::addColumn<bool>("autoConnect");
        QTest::newRow("automatic connection on") << true;
        QTest::newRow("automatic connection off") << false;
    }
    void aUSBReplugDisconnectsAndReconnectsWhenAllowed() {
        QFETCH(bool, autoConnect);
        AppModelRig rig;
        rig.settings.setBool("autoConnect", autoConnect);
        // USB device 7 is present before start(), so the first scan sees it.
        rig.plugInUSB(7);
        rig.plugInMIDI();
        rig.start();
        if (!autoConnect) {
            rig.model->link().connectConfig();
        }
        rig.run(3.0);
        // The first scan after launch only records what it found.
        QCOMPARE(rig.phase(), Kind::ready);
        QCOMPARE(rig.count(MessageType::hello), 1);
        QCOMPARE(rig.model->link().usb().signature, (std::vector<std::uint64_t>{7}));

        // Three frames give the telemetry a nonzero count that the replug must clear.
        rig.sendFrames(3);
        rig.step();
        QCOMPARE(rig.model->link().telemetry().framesReceived(), std::int64_t(3));

        // Replacing signature 7 with 8 makes the next scan within 1.1 s see a replug, which clears
        // telemetry and drops the session. Only with automatic connection on is a second hello
        // sent and ready reached again.
        rig.plugInUSB(8);
        rig.run(1.1);
        QCOMPARE(rig.model->link().usb().signature, (std::vector<std::uint64_t>{8}));
        QCOMPARE(rig.model->link().telemetry().framesReceived(), std::int64_t(0));
        QCOMPARE(rig.count(MessageType::hello), autoConnect ? 2 : 1);
        QCOMPARE(rig.phase(), autoConnect ? Kind::ready : Kind::disconnected);
    }
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::AppModelConnectionTest)
#include "app_model_connection_test.moc"
