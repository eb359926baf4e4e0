#include "kit/instrument/app_midi_source.h"
#include "kit/link/config_session.h"
#include "kit/platform/serial_queue.h"
#include "tests/app/support/app_model_rig.h"
#include "tests/kit/instrument/motion_stream.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace veltoria {

using test::AppModelRig;
using test::TiltedBoard;

namespace {

// Kurd on D3, clockwise: north plays A3, north-east B♭3.
constexpr std::uint8_t a3 = 57;
constexpr std::uint8_t bFlat3 = 58;
// The controller that ends every note of a channel.
constexpr std::uint8_t allNotesOff = 123;

constexpr std::uint32_t noteOffWord(std::uint8_t note) {
    return 0x20800000u | static_cast<std::uint32_t>(note) << 8;
}

// What the virtual sources played, as MIDI 1.0 status and note: {0x90, 57} for A3 struck.
std::vector<std::pair<int, int>> notesPlayed(const test::LoopbackMidiBackend& backend) {
    std::vector<std::pair<int, int>> notes;
    for (const auto& played : backend.played()) {
        notes.emplace_back(played.word >> 16 & 0xF0, played.word >> 8 & 0x7F);
    }
    return notes;
}

// Motion handed to the runner directly, as frames from a board would be: 100 samples a second.
struct Motion {
    InstrumentRunner& runner;
    double time = 10;

    void hold(const Vec3& accel, double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 100)); ++i) {
            runner.process(time, accel, {}, std::nullopt, time);
            time += 0.01;
        }
    }
    // A board at rest, then a push toward `angle` on `board`, then rest until it has fired.
    void strike(const TiltedBoard& board, double angle) {
        hold(board.gravity, 0.5);
        hold(board.push(angle, 1.2), 0.01);
        hold(board.gravity, 0.3);
    }
};

// The preferences stored now, or nothing when the entry does not decode.
std::optional<InstrumentPrefs> stored(const test::MemorySettingsStore& settings) {
    const auto data = settings.dataValue(std::string(InstrumentPrefs::key));
    if (!data) {
        return std::nullopt;
    }
    Result<InstrumentPrefs> prefs = InstrumentPrefs::decode(*data);
    return prefs.ok() ? std::optional(*prefs) : std::nullopt;
}

} // namespace

class AppInstrumentTest : public QObject {
    Q_OBJECT

private slots:
    void startsFromTheStoredPreferences() {
        AppModelRig rig;
        InstrumentPrefs prefs;
        prefs.scaleID = "hijaz";
        prefs.dingMIDI = 47;
        prefs.channel = 5;
        prefs.gate = 1.5;
        prefs.settings.accelThreshold = 0.9;
        prefs.save(rig.settings);
        rig.start();

        const AppInstrument& instrument = rig.model->appInstrument();
        QCOMPARE(instrument.instrumentPrefs(), prefs);
        QCOMPARE(instrument.runner().instrument(), prefs.instrument());
        QCOMPARE(instrument.runner().settings(), prefs.settings);
        QCOMPARE(instrument.runner().channel(), 5);
        QCOMPARE(instrument.runner().gate(), 1.5);
        QVERIFY(!instrument.appMIDIOn());
        QVERIFY(!instrument.instrumentDemo());
        QCOMPARE(instrument.instrumentSnapshot(), InstrumentRunner::Snapshot());
    }

    void switchingMIDIOnTwiceMakesOneSourceAndOffTwiceIsHarmless() {
        AppModelRig rig;
        rig.start();
        AppInstrument& instrument = rig.model->appInstrument();
        QSignalSpy announced(&instrument, &Feature::changed);

        instrument.setInstrumentMIDI(true);
        instrument.setInstrumentMIDI(true);
        const auto sources = rig.backend.virtualSources();
        QCOMPARE(sources.size(), std::size_t(1));
        QCOMPARE(sources[0].name, std::string(AppMIDISource::defaultName));
        QCOMPARE(sources[0].clientName, std::string("Veltoria Instrument Client"));
        QVERIFY(instrument.appMIDIOn());
        QCOMPARE(instrument.appMIDISourceID(), std::optional(sources[0].uniqueID));
        QVERIFY(instrument.runner().hasSend());

        instrument.setInstrumentMIDI(false);
        instrument.setInstrumentMIDI(false);
        QVERIFY(rig.backend.virtualSources().empty());
        QVERIFY(!instrument.appMIDIOn());
        QVERIFY(!instrument.runner().hasSend());
        // Every switch is announced, since the views read whether the source exists.
        QCOMPARE(announced.count(), 4);
    }

    void aFailedSwitchOnKeepsMIDIOffAndSaysWhyUntilALaterOneWorks() {
        AppModelRig rig;
        rig.start();
        AppInstrument& instrument = rig.model->appInstrument();
        const MidiFailure refused{"snd_seq_create_simple_port", -12, "Cannot allocate memory",
                                  false};
        rig.backend.failVirtualSources(refused);

        instrument.setInstrumentMIDI(true);
        QVERIFY(!instrument.appMIDIOn());
        QVERIFY(!instrument.runner().hasSend());
        QCOMPARE(instrument.instrumentMIDIError(), std::optional(refused.description()));

        rig.backend.failVirtualSources(std::nullopt);
        instrument.setInstrumentMIDI(true);
        QVERIFY(instrument.appMIDIOn());
        QVERIFY(!instrument.instrumentMIDIError());
    }

    void withoutAMIDIServiceSwitchingOnSaysSo() {
        AppModelRig rig;
        rig.start();
        // As the application runs when the sequencer could not be opened: no client, but the
        // service is there; with none at all the source cannot be made.
        AppModel model(AppModel::Services{
            .midiBackend = nullptr,
            .clock = rig.clock,
            .mainThread = rig.main,
            .settings = rig.settings,
            .usbRegistry = rig.usb,
            .baseFolder = rig.baseFolder,
            .runTimer = false,
            .noteOffs = &rig.scheduler,
        });
        model.appInstrument().setInstrumentMIDI(true);
        QVERIFY(!model.appInstrument().appMIDIOn());
        QCOMPARE(model.appInstrument().instrumentMIDIError(),
                 std::optional<std::string>(AppInstrument::noMIDIService));
    }

    void preferencesReachTheRunnerAndAreStoredOnlyWhenTheyChange() {
        AppModelRig rig;
        rig.start();
        AppInstrument& instrument = rig.model->appInstrument();
        const std::vector<std::uint8_t> marker = {'x'};
        rig.settings.setData(std::string(InstrumentPrefs::key), marker);

        instrument.setInstrumentPrefs(instrument.instrumentPrefs());
        QCOMPARE(rig.settings.dataValue(std::string(InstrumentPrefs::key)), std::optional(marker));

        // A new ding rebuilds the instrument and hands the unchanged values on with it.
        instrument.runner().setChannel(9);
        instrument.modifyInstrumentPrefs([](InstrumentPrefs& prefs) { prefs.dingMIDI = 52; });
        QCOMPARE(instrument.runner().instrument().dingMIDI(), 52);
        QCOMPARE(instrument.runner().channel(), 0);
        QCOMPARE(stored(rig.settings), std::optional(instrument.instrumentPrefs()));

        instrument.modifyInstrumentPrefs([](InstrumentPrefs& prefs) {
            prefs.channel = 3;
            prefs.gate = 0.8;
            prefs.settings.mounting = Mounting::free;
        });
        QCOMPARE(instrument.runner().channel(), 3);
        QCOMPARE(instrument.runner().gate(), 0.8);
        QCOMPARE(instrument.runner().settings().mounting, Mounting::free);
        QCOMPARE(stored(rig.settings), std::optional(instrument.instrumentPrefs()));
    }

    void theSnapshotIsPublishedOnlyWhileThePageIsOnScreen() {
        AppModelRig rig;
        rig.start();
        AppInstrument& instrument = rig.model->appInstrument();
        Motion motion{instrument.runner()};
        motion.strike(TiltedBoard(), 0);
        rig.step();
        QCOMPARE(instrument.instrumentSnapshot(), InstrumentRunner::Snapshot());

        instrument.setInstrumentVisible(true);
        rig.step();
        QCOMPARE(instrument.instrumentSnapshot(), instrument.runner().snapshot());
        QCOMPARE(instrument.instrumentSnapshot().strikes, std::int64_t(1));

        // A quiet tick announces nothing.
        QSignalSpy announced(&instrument, &Feature::changed);
        rig.step();
        QCOMPARE(announced.count(), 0);

        instrument.setInstrumentVisible(false);
        motion.strike(TiltedBoard(), 90);
        rig.step();
        QCOMPARE(instrument.instrumentSnapshot().strikes, std::int64_t(1));
        QCOMPARE(instrument.runner().snapshot().strikes, std::int64_t(2));
    }

    void resettingTheRollPublishesAtOnce() {
        AppModelRig rig;
        rig.start();
        AppInstrument& instrument = rig.model->appInstrument();
        instrument.setInstrumentVisible(true);
        // Turning about the up axis at 90 °/s for a second.
        for (int i = 0; i < 100; ++i) {
            instrument.runner().process(10 + i * 0.01, {0, 0, 1}, {0, 0, 90}, std::nullopt, 0);
        }
        rig.step();
        QVERIFY(instrument.instrumentSnapshot().readout.roll > 45);

        instrument.resetRoll();
        QCOMPARE(instrument.instrumentSnapshot().readout.roll, 0.0);
    }

    void makingTheLastStrikeNorthTurnsOncePerStrike() {
        AppModelRig rig;
        rig.start();
        AppInstrument& instrument = rig.model->appInstrument();
        instrument.setInstrumentVisible(true);
        instrument.modifyInstrumentPrefs([](InstrumentPrefs& p) { p.settings.northOffset = 6; });
        QVERIFY(!instrument.canMakeLastStrikeNorth());
        instrument.makeLastStrikeNorth();
        QCOMPARE(instrument.instrumentPrefs().settings.northOffset, 6);

        // With north turned three quarters clockwise, a push toward the board's north-east
        // lands in the south-east.
        Motion motion{instrument.runner()};
        motion.strike(TiltedBoard(), 45);
        rig.step();
        QCOMPARE(instrument.instrumentSnapshot().lastStrike->sector, std::optional(3));
        QVERIFY(instrument.canMakeLastStrikeNorth());
        instrument.makeLastStrikeNorth();
        QCOMPARE(instrument.instrumentPrefs().settings.northOffset, 1);
        QCOMPARE(stored(rig.settings), std::optional(instrument.instrumentPrefs()));

        // Pressing again for the same strike used to turn north a second time, onto sector 2.
        QVERIFY(!instrument.canMakeLastStrikeNorth());
        instrument.makeLastStrikeNorth();
        QCOMPARE(instrument.instrumentPrefs().settings.northOffset, 1);

        // The same push now lands north, and may turn it again (by nothing).
        motion.strike(TiltedBoard(), 45);
        rig.step();
        QCOMPARE(instrument.instrumentSnapshot().lastStrike->sector, std::optional(0));
        QVERIFY(instrument.canMakeLastStrikeNorth());

        // A strike on the ding has no direction to turn north to.
        motion.hold(TiltedBoard(70).gravity, 2);
        motion.strike(TiltedBoard(70), 0);
        rig.step();
        QCOMPARE(instrument.instrumentSnapshot().lastStrike->ring, HandpanRing::ding);
        QVERIFY(!instrument.canMakeLastStrikeNorth());
        instrument.makeLastStrikeNorth();
        QCOMPARE(instrument.instrumentPrefs().settings.northOffset, 1);
    }

    void takingThePoseAsUpNeedsAGravityEstimateAndClearsNorth() {
        AppModelRig rig;
        rig.start();
        AppInstrument& instrument = rig.model->appInstrument();
        instrument.modifyInstrumentPrefs([](InstrumentPrefs& p) { p.settings.northOffset = 5; });
        instrument.setCurrentPoseAsUp();
        QCOMPARE(instrument.instrumentPrefs().settings.up, UpAxis::plusZ());
        QCOMPARE(instrument.instrumentPrefs().settings.northOffset, 5);

        Motion motion{instrument.runner()};
        motion.hold(TiltedBoard(20).gravity, 1);
        instrument.setCurrentPoseAsUp();
        const UpAxis up = instrument.instrumentPrefs().settings.up;
        QCOMPARE(up.kind(), UpAxis::Kind::custom);
        QVERIFY(std::abs(up.vector().dot(TiltedBoard(20).gravity) - 1) < 1e-3);
        QCOMPARE(instrument.instrumentPrefs().settings.northOffset, 0);
        QCOMPARE(instrument.runner().settings(), instrument.instrumentPrefs().settings);
        QCOMPARE(stored(rig.settings), std::optional(instrument.instrumentPrefs()));
    }

    void theDemonstrationPlaysOnTheVirtualSource() {
        AppModelRig rig;
        rig.start();
        AppInstrument& instrument = rig.model->appInstrument();
        const double started = rig.clock.now();
        instrument.startDemo();
        QCOMPARE(instrument.instrumentDemo()->start(), started);
        QCOMPARE(instrument.instrumentDemo()->t(), started - 1.5);
        instrument.setInstrumentMIDI(true);

        // The first push comes with the first sample after the start: A3 at once, cut a gate
        // (0.4 s) later, then B♭3 from the push 0.6 s after the first.
        rig.step();
        QCOMPARE(notesPlayed(rig.backend), (std::vector<std::pair<int, int>>{{0x90, a3}}));
        rig.run(0.3);
        QCOMPARE(notesPlayed(rig.backend).size(), std::size_t(1));
        rig.run(0.2);
        QCOMPARE(notesPlayed(rig.backend),
                 (std::vector<std::pair<int, int>>{{0x90, a3}, {0x80, a3}}));
        rig.run(0.2);
        QCOMPARE(notesPlayed(rig.backend),
                 (std::vector<std::pair<int, int>>{{0x90, a3}, {0x80, a3}, {0x90, bFlat3}}));
        const auto played = rig.backend.played();
        QCOMPARE(played[1].word, noteOffWord(a3));
        QVERIFY((played[0].word & 0x7F) > 0); // struck with a velocity
        // Without a board the page still calls it live once gravity is known.
        instrument.setInstrumentVisible(true);
        rig.step();
        QVERIFY(instrument.instrumentSnapshot().readout.gravityValid);
    }

    void liveFramesAreIgnoredWhileTheDemonstrationRuns() {
        AppModelRig rig;
        rig.startConnected();
        AppInstrument& instrument = rig.model->appInstrument();
        instrument.setInstrumentVisible(true); // the 100 Hz stream
        rig.run(1.0);
        const std::int64_t live = instrument.runner().snapshot().framesSeen;
        QVERIFY(live > 50);

        // One clock from now on: the demonstration's samples, 10 ms apart.
        instrument.startDemo();
        const double first = instrument.instrumentDemo()->t();
        rig.run(1.0);
        QVERIFY(rig.device.sensorFramesSent() > std::size_t(150)); // the board still streams
        const double demoSamples = (instrument.instrumentDemo()->t() - first) / 0.01;
        QCOMPARE(instrument.runner().snapshot().framesSeen - live, std::llround(demoSamples));
    }

    void quittingSwitchesOffTheNotesStillSounding() {
        // The instrument on its own, so that the MIDI service outlives it here.
        test::VirtualClock clock;
        test::VirtualScheduler noteOffs(clock);
        test::LoopbackMidiBackend backend;
        test::MemorySettingsStore settings;
        ConfigSession session(1.0, [](std::span<const std::uint8_t>) { return false; });
        Announcements announcements;
        auto instrument =
            std::make_unique<AppInstrument>(FeatureLink{
                                                .uptime = [&clock] { return clock.now(); },
                                                .hostTime = [&clock] { return clock.now(); },
                                                .session = session,
                                                .raiseSessionRevision = [] {},
                                                .announcements = announcements,
                                            },
                                            AppInstrument::Neighbours{
                                                .settings = settings,
                                                .refreshEndpoints = [] {},
                                                .midiBackend = [&backend] { return &backend; },
                                                .noteOffs = &noteOffs,
                                            });
        instrument->startDemo();
        instrument->setInstrumentMIDI(true);
        clock.advance(0.05);
        instrument->tick(); // A3 struck
        QCOMPARE(notesPlayed(backend), (std::vector<std::pair<int, int>>{{0x90, a3}}));

        // Ending the application used to leave it sounding in every program listening.
        instrument.reset();
        QCOMPARE(notesPlayed(backend),
                 (std::vector<std::pair<int, int>>{{0x90, a3}, {0x80, a3}, {0xB0, allNotesOff}}));
        QVERIFY(backend.virtualSources().empty());
        // The Note Off that was due finds nothing left to do.
        noteOffs.advance(1);
        QCOMPARE(notesPlayed(backend).size(), std::size_t(3));
    }

    // As in the application: the Note Off a gate after the Note On, from a queue on a thread of
    // its own.
    void aNoteEndsFromTheNoteOffQueuesOwnThread() {
        // Outlives the model, as in the application; what is still due finds the runner gone.
        SerialQueue noteOffs("veltoria.instrument.noteoff");
        AppModelRig rig;
        rig.noteOffs = &noteOffs;
        rig.start();
        AppInstrument& instrument = rig.model->appInstrument();
        instrument.startDemo();
        instrument.setInstrumentMIDI(true);
        rig.step(); // A3 struck
        QCOMPARE(notesPlayed(rig.backend), (std::vector<std::pair<int, int>>{{0x90, a3}}));
        QTRY_COMPARE_WITH_TIMEOUT(notesPlayed(rig.backend),
                                  (std::vector<std::pair<int, int>>{{0x90, a3}, {0x80, a3}}),
                                  10000);
        QCOMPARE(rig.backend.played()[1].word, noteOffWord(a3));
    }

    // A Note On that slipped out while application MIDI was switched off could lose its Note Off
    // to the release of the source and keep sounding in every program listening.
    void switchingMIDIOffEndsWithAllNotesOffOnEveryChannelPlayed() {
        AppModelRig rig;
        rig.start();
        AppInstrument& instrument = rig.model->appInstrument();
        instrument.setInstrumentMIDI(true);
        instrument.setInstrumentMIDI(false);
        QVERIFY(rig.backend.played().empty()); // nothing played: nothing to end

        instrument.startDemo();
        instrument.setInstrumentMIDI(true);
        rig.step(); // A3 on the first channel
        instrument.modifyInstrumentPrefs([](InstrumentPrefs& prefs) { prefs.channel = 5; });
        rig.run(0.7); // A3 ended, B♭3 struck on the sixth
        instrument.setInstrumentMIDI(false);
        std::vector<std::pair<int, int>> messages;
        for (const auto& played : rig.backend.played()) {
            messages.emplace_back(played.word >> 16 & 0xFF, played.word >> 8 & 0x7F);
        }
        QCOMPARE(messages, (std::vector<std::pair<int, int>>{{0x90, a3},
                                                             {0x80, a3},
                                                             {0x95, bFlat3},
                                                             {0x85, bFlat3},
                                                             {0xB0, allNotesOff},
                                                             {0xB5, allNotesOff}}));
        QVERIFY(rig.backend.virtualSources().empty());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::AppInstrumentTest)
#include "app_instrument_test.moc"
