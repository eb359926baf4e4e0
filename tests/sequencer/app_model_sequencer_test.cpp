// The central model as the application builds it, on the real ALSA sequencer, against the fake
// instrument running as another program: finding it, the handshake, an applied change, the
// 100 Hz sensor stream and the instrument going away; then the app instrument playing on the
// application's own source to another program. It runs in real time, so its waits are generous
// enough for an emulated machine.

#include "app/model/app_model.h"
#include "app/platform/qt_main_thread.h"
#include "kit/platform/linux/alsa_midi_backend.h"
#include "tests/sequencer/child_process.h"
#include "tests/support/alsa_peer.h"
#include "tests/support/fake_usb_registry.h"
#include "tests/support/memory_settings_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace veltoria {
namespace {

using Kind = ConfigSession::Phase::Kind;

// Bounds for what should take well under a second; only a broken set-up reaches them.
constexpr int patienceMs = 20000;
// Sensor frames number themselves modulo this, and stamp their time in milliseconds modulo
// the other.
constexpr int seqModulus = 16384;
constexpr int timeModulus = 2097152;

// Milliseconds from the frame time `from` to the later frame time `to`.
int msSince(int from, int to) {
    return (to - from + timeModulus) % timeModulus;
}

// CPU time a thread has used, in seconds: all of it, and the part spent in user space.
struct ThreadCpu {
    double total = 0; // from the scheduler's statistics, to the nanosecond
    double user = 0;  // from the process statistics, in clock ticks
};

// The CPU time the MIDI backend's reader thread has used; none when the thread or its
// statistics cannot be found.
std::optional<ThreadCpu> readerThreadCpu() {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != "veltoria.midi") {
            continue;
        }
        long long nanoseconds = -1;
        std::ifstream(task.path() / "schedstat") >> nanoseconds;
        // The fields after the name, which ends with the last ')': user time is the 12th.
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string field;
        for (int i = 0; i < 11; ++i) {
            fields >> field;
        }
        long long ticks = -1;
        fields >> ticks;
        if (nanoseconds < 0 || ticks < 0) {
            return std::nullopt;
        }
        return ThreadCpu{static_cast<double>(nanoseconds) / 1e9,
                         static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK))};
    }
    return std::nullopt;
}

} // namespace

#if defined(__SANITIZE_THREAD__)
// Qt is not built with ThreadSanitizer here, so the sanitizer cannot see the locks Qt's own code
// takes: what code without the sanitizer does through the C library (allocating, copying, as Qt
// does when it queues an event from another thread) is left unchecked, while its thread starts,
// joins and locks still count. Our own code, also where Qt calls it, is checked in full.
extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}
#endif

class AppModelSequencerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (const auto missing = test::sequencerMissing()) {
            if (test::sequencerRequired()) {
                QFAIL(missing->c_str());
            }
            QSKIP(test::skipMessage(*missing).c_str());
        }
        QVERIFY(base.isValid());
        model = std::make_unique<AppModel>(AppModel::Services{
            .midiBackend = std::make_unique<AlsaMidiBackend>(clock),
            .clock = clock,
            .mainThread = mainThread,
            .settings = settings,
            .usbRegistry = usb,
            .baseFolder = base.path().toStdString(),
            .runTimer = true,
        });
        QVERIFY2(!model->link().midiError(), model->link().midiError().value_or("").c_str());
        QVERIFY(!model->link().veltoDetected());

        // Plugged in while the application runs: its client and ports appear one by one.
        const std::optional<std::string> failed = instrument.start(VELTORIA_FAKE_INSTRUMENT);
        QVERIFY2(!failed, failed.value_or("").c_str());
    }

    void findsTheInstrumentAndCompletesTheHandshake() {
        QTRY_VERIFY_WITH_TIMEOUT(model->link().veltoDetected(), patienceMs);
        QTRY_VERIFY2_WITH_TIMEOUT(readyConnectingAgainAfterATimeOut(), sessionLog(), patienceMs);
        const std::optional<MIDIEndpointInfo> source =
            model->link().source(model->link().configSourceID());
        QVERIFY(source.has_value());
        QCOMPARE(source->deviceName, std::optional<std::string>("Veltoria"));
        QCOMPARE(source->portIndex, std::optional(1));
        const std::optional<MIDIEndpointInfo> monitored =
            model->link().source(model->link().monitorSourceID());
        QVERIFY(monitored.has_value());
        QCOMPARE(monitored->deviceName, source->deviceName);
        QCOMPARE(monitored->portIndex, std::optional(0));
        QVERIFY(model->link().session().acknowledged().has_value());
        QCOMPARE(model->sound().draft(), *model->link().session().acknowledged());
    }

    void appliesAChange() {
        QCOMPARE(phase(), Kind::ready);
        DeviceConfig draft = model->sound().draft();
        const int note = draft[VeltoParam::baseNote] == 60 ? 62 : 60;
        draft.set(VeltoParam::baseNote, note);
        model->sound().setDraft(draft);
        model->sound().applyDraft();
        QTRY_VERIFY2_WITH_TIMEOUT((*model->link().session().acknowledged())[VeltoParam::baseNote] ==
                                      note,
                                  sessionLog(), patienceMs);
        QVERIFY(model->link().session().unappliedChanges(model->sound().draft()).empty());
        QCOMPARE(phase(), Kind::ready);
    }

    void receivesSensorFramesWithNoneLostWhileTheLeaseIsRenewed() {
        QCOMPARE(phase(), Kind::ready);
        model->appInstrument().setInstrumentVisible(true);
        // Frames may arrive before the main thread has handled the acknowledgement that sets
        // the rate, so both are waited for.
        QTRY_VERIFY2_WITH_TIMEOUT(streamingAt100AskingAgainAfterATimeOut(), sessionLog(),
                                  patienceMs);
        const TelemetryModel& telemetry = model->link().liveTelemetry();
        QTRY_VERIFY_WITH_TIMEOUT(telemetry.lastSeq().has_value(), patienceMs);

        const std::int64_t framesBefore = telemetry.framesReceived();
        const int firstSeq = *telemetry.lastSeq();
        const int firstTimeMs = *telemetry.lastTimeMs();
        const std::optional<ThreadCpu> cpuBefore = readerThreadCpu();
        // Frames from further on than the lease, by the instrument's clock, come only if the
        // model renewed the lease on the way. However slow the machine, none may be lost.
        const int spanMs = static_cast<int>(model->link().session().telemetryLease() * 1000) + 1000;
        QTRY_VERIFY2_WITH_TIMEOUT(msSince(firstTimeMs, *telemetry.lastTimeMs()) > spanMs,
                                  sessionLog(), spanMs + patienceMs);
        const std::optional<ThreadCpu> cpuAfter = readerThreadCpu();
        const std::int64_t frames = telemetry.framesReceived() - framesBefore;

        QCOMPARE(frames, std::int64_t((*telemetry.lastSeq() - firstSeq + seqModulus) % seqModulus));
        QCOMPARE(telemetry.framesMissing(), std::int64_t(0));
        QCOMPARE(telemetry.bufferDropped(), std::int64_t(0));
        QVERIFY2(!model->link().session().telemetryError(), sessionLog());
        QVERIFY2(!model->link().midiError(), model->link().midiError().value_or("").c_str());
        // Still flowing at the end.
        QTRY_VERIFY2_WITH_TIMEOUT(telemetry.framesReceived() > framesBefore + frames, sessionLog(),
                                  patienceMs);
        QVERIFY(cpuBefore && cpuAfter);
        const double perFrame = 1e6 / static_cast<double>(frames);
        qInfo("%lld frames; MIDI reader thread: %.1f us of CPU per frame, %.1f us of it in user "
              "space",
              static_cast<long long>(frames), (cpuAfter->total - cpuBefore->total) * perFrame,
              (cpuAfter->user - cpuBefore->user) * perFrame);
        model->appInstrument().setInstrumentVisible(false);
    }

    void dropsTheInstrumentWhenItGoesAway() {
        instrument.closeInput();
        const std::optional<int> status =
            instrument.waitForExit(std::chrono::milliseconds(patienceMs));
        QVERIFY(status.has_value());
        QVERIFY(WIFEXITED(*status));
        QCOMPARE(WEXITSTATUS(*status), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!model->link().veltoDetected(), patienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(phase(), Kind::disconnected, patienceMs);
    }

    void anotherProgramHearsTheAppInstrumentsNotes() {
        AppInstrument& app = model->appInstrument();
        app.setInstrumentMIDI(true);
        QVERIFY2(app.appMIDIOn(), app.instrumentMIDIError().value_or("").c_str());
        const std::optional<std::int32_t> id = app.appMIDISourceID();
        QVERIFY(id.has_value());
        QVERIFY(
            !model->link().source(id)); // the application's own source is not offered to listen to

        test::AlsaPeer listener("Test Listener");
        const int port =
            listener.createPort("in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
        QVERIFY(port >= 0);
        QVERIFY(listener.subscribe(port, *alsaAddress(*id)));

        // The demonstration's first push comes at once: Kurd on D3 plays A3 to the north, and
        // the note-off queue ends it a gate later.
        constexpr int a3 = 57;
        app.startDemo();
        std::vector<test::AlsaPeer::Event> heard;
        const auto ended = [&heard] {
            return std::any_of(heard.begin(), heard.end(), [](const test::AlsaPeer::Event& e) {
                return e.bytes == test::AlsaPeer::Bytes{0x80, a3, 0};
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                while (auto event = listener.next(std::chrono::milliseconds(0))) {
                    heard.push_back(*event);
                }
                return ended();
            }(),
            patienceMs);
        QCOMPARE(heard.front().type, int(SND_SEQ_EVENT_NOTEON));
        QCOMPARE(heard.front().bytes.size(), std::size_t(3));
        QCOMPARE(int(heard.front().bytes[0]), 0x90);
        QCOMPARE(int(heard.front().bytes[1]), a3);
        QVERIFY(heard.front().bytes[2] > 0);

        app.setInstrumentMIDI(false);
        QVERIFY(!app.appMIDIOn());
    }

    void cleanupTestCase() {
        instrument.kill();
        model.reset();
    }

private:
    Kind phase() const { return model->link().session().phase().kind; }

    // Whether the session is ready. A handshake that got no reply in time is started again, as
    // the user would: an emulated machine on a busy host may answer after the protocol's
    // time-out, which is made for a real instrument.
    bool readyConnectingAgainAfterATimeOut() {
        const ConfigSession::Phase& now = model->link().session().phase();
        if (now.kind == Kind::failed && now.text.find("no reply within") != std::string::npos) {
            model->link().connectConfig();
        }
        return phase() == Kind::ready;
    }

    // Whether the stream runs at 100 Hz; asks again, as the user would, after its request got
    // no reply in time, for the same reason.
    bool streamingAt100AskingAgainAfterATimeOut() {
        const std::optional<std::string>& error = model->link().session().telemetryError();
        if (error && error->find("no reply within") != std::string::npos) {
            model->link().session().retryTelemetry();
        }
        return model->link().session().telemetryRate() == std::optional(100);
    }

    // The session's log, for the message of a failed wait.
    QByteArray sessionLog() const {
        QByteArray text = "session log:";
        for (const ConfigSession::LogEntry& entry : model->link().session().log()) {
            text += "\n  " + QByteArray::number(entry.time, 'f', 3) + " " + entry.text.c_str();
        }
        return text;
    }

    SteadyClock clock;
    QtMainThread mainThread{QCoreApplication::instance()};
    test::MemorySettingsStore settings;
    test::FakeUsbRegistry usb;
    QTemporaryDir base;
    test::ChildProcess instrument;
    std::unique_ptr<AppModel> model;
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::AppModelSequencerTest)
#include "app_model_sequencer_test.moc"
