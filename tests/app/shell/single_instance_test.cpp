#include "app/platform/single_instance.h"
#include "kit/platform/launch_message.h"
#include "tests/support/temporary_folder.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>

namespace veltoria {

namespace {

/// Generous: a sanitized build starts slowly on a busy machine.
constexpr int patience = 60000;

/// One run of the test program, started as the application would be, whose lines are read as
/// they come.
class Peer {
public:
    /// `launcher` holds the variables a desktop's launcher would add, by name.
    Peer(const QString& folder, const QStringList& arguments,
         const QMap<QString, QString>& launcher = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        for (auto variable = launcher.begin(); variable != launcher.end(); ++variable) {
            environment.insert(variable.key(), variable.value());
        }
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(INSTANCE_PEER), QStringList{folder} + arguments);
    }
    ~Peer() {
        process_.kill();
        process_.waitForFinished(patience);
    }

    /// Waits until the program printed `line`; false when it ended or took too long.
    bool says(const QString& line) {
        const QDeadlineTimer deadline(patience);
        while (!lines_.contains(line)) {
            if (!process_.canReadLine() && !process_.waitForReadyRead(deadline.remainingTime())) {
                return false;
            }
            while (process_.canReadLine()) {
                lines_ << QString::fromUtf8(process_.readLine()).trimmed();
            }
        }
        return true;
    }
    /// Waits until the program ends; its exit status, or -1 when it did not end in time.
    int exitCode() {
        if (!process_.waitForFinished(patience) || process_.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return process_.exitCode();
    }
    bool running() const { return process_.state() == QProcess::Running; }
    void crash() {
        process_.kill();
        process_.waitForFinished(patience);
    }

private:
    QProcess process_;
    QStringList lines_;
};

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

/// A folder in `base` whose path is longer than a socket address holds (108 bytes).
std::filesystem::path longFolder(const std::filesystem::path& base) {
    const std::filesystem::path folder =
        base / std::string(60, 'r') / std::string(60, 'u') / std::string(60, 'n');
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void aSecondLaunchBringsTheFirstForwardWithItsTab() {
        const test::TemporaryFolder folder("veltoria-instance");
        Peer first(qtPath(folder.path()), {QStringLiteral("--skip-splash")});
        QVERIFY(first.says(QStringLiteral("ready")));

        // The launcher's tokens used to end with the second launch, which shows no window.
        Peer second(qtPath(folder.path()), {QStringLiteral("--tab=settings")},
                    {{QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-1_TIME42")},
                     {QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token for it")}});
        QVERIFY(second.says(QStringLiteral("handed over")));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(first.says(
            QStringLiteral("raised startup-id=launcher-1_TIME42 activation-token=token for it")));
        // The settings tab is the fourth.
        QVERIFY(first.says(QStringLiteral("launched tab=3 windows=1")));
        QVERIFY(first.running());
    }

    // A runtime folder too long for a socket's path used to leave the first run unreachable,
    // and every later one waiting for it.
    void aRuntimeFolderTooLongForASocketPathStillServes() {
        const test::TemporaryFolder base("veltoria-instance");
        const QString folder = qtPath(longFolder(base.path()));
        Peer first(folder, {QStringLiteral("--skip-splash")});
        QVERIFY(first.says(QStringLiteral("ready")));
        Peer second(folder, {QStringLiteral("--tab=settings")});
        QVERIFY(second.says(QStringLiteral("handed over")));
        QVERIFY(first.says(QStringLiteral("launched tab=3 windows=1")));
        QVERIFY(
            std::filesystem::exists(std::filesystem::path(folder.toStdString()) / "peer.socket"));
    }

    // A run that cannot serve its socket used to keep the lock, so that every later launch
    // waited for it and gave up.
    void aSocketThatCannotBeServedLeavesTheLockToLaterLaunches() {
        const test::TemporaryFolder folder("veltoria-instance");
        // A folder that is not empty stands where the socket goes: it can be neither removed
        // nor bound over.
        folder.write("app.socket/keep", std::string_view("x"));
        SingleInstance first(qtPath(folder.path()), QStringLiteral("app"));
        QCOMPARE(first.claim({}, std::chrono::seconds(5)), SingleInstance::Claim::unguarded);
        QVERIFY(first.errorText().contains(QStringLiteral("app.socket")));
        // No patience: a launch that had to wait for the first would give up at once.
        SingleInstance later(qtPath(folder.path()), QStringLiteral("app"));
        QCOMPARE(later.claim({}, std::chrono::milliseconds(0)), SingleInstance::Claim::unguarded);
    }

    void theNextRunTakesOverFromOneThatCrashed() {
        const test::TemporaryFolder folder("veltoria-instance");
        {
            Peer crashed(qtPath(folder.path()), {QStringLiteral("--skip-splash")});
            QVERIFY(crashed.says(QStringLiteral("ready")));
            crashed.crash();
        }
        QVERIFY(std::filesystem::exists(folder / "peer.socket"));
        QVERIFY(std::filesystem::exists(folder / "peer.lock"));

        Peer next(qtPath(folder.path()), {QStringLiteral("--skip-splash")});
        QVERIFY(next.says(QStringLiteral("ready")));
        Peer later(qtPath(folder.path()), {QStringLiteral("--tab=presets")});
        QCOMPARE(later.exitCode(), 0);
        QVERIFY(next.says(QStringLiteral("launched tab=1 windows=1")));
    }

    // Only a whole, well-formed command line is taken; anything else ends its connection.
    void theRunningInstanceTakesOnlyWellFormedCommandLines() {
        const test::TemporaryFolder folder("veltoria-instance");
        SingleInstance instance(qtPath(folder.path()), QStringLiteral("app"));
        QCOMPARE(instance.claim({QStringLiteral("veltoria")}, std::chrono::seconds(5)),
                 SingleInstance::Claim::running);
        QSignalSpy launched(&instance, &SingleInstance::launched);

        const std::string valid = *LaunchMessage::encode({{"veltoria", "--tab=sensors"}, {}});
        const std::string invalid[] = {std::string("\0\0\0\x02"
                                                   "ab",
                                                   6),
                                       "\x7f\xff\xff\xff", valid + "x"};
        for (const std::string& bytes : invalid) {
            QLocalSocket socket;
            socket.connectToServer(instance.socketPath());
            QVERIFY(socket.waitForConnected(patience));
            socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, patience);
            QCOMPARE(socket.readAll(), QByteArray());
        }
        QCOMPARE(launched.count(), 0);

        QLocalSocket socket;
        socket.connectToServer(instance.socketPath());
        QVERIFY(socket.waitForConnected(patience));
        socket.write(valid.data(), static_cast<qint64>(valid.size()));
        QTRY_COMPARE_WITH_TIMEOUT(launched.count(), 1, patience);
        QCOMPARE(launched.at(0).at(0).toStringList(),
                 (QStringList{QStringLiteral("veltoria"), QStringLiteral("--tab=sensors")}));
        QCOMPARE(launched.at(0).at(1).value<LaunchTokens>(), LaunchTokens{});
        QTRY_COMPARE_WITH_TIMEOUT(socket.bytesAvailable(), 1, patience);
        QCOMPARE(socket.readAll(), QByteArray("1"));

        // A command line too long to travel is refused before it is sent.
        SingleInstance later(qtPath(folder.path()), QStringLiteral("app"));
        QCOMPARE(later.claim({QString(70000, QLatin1Char('x'))}, std::chrono::seconds(5)),
                 SingleInstance::Claim::noAnswer);
        QVERIFY(later.errorText().contains(QStringLiteral("too long")));
    }

    void aLockHeldWithoutAnswerOrAFolderWithoutRoomIsReported() {
        const test::TemporaryFolder folder("veltoria-instance");
        QLockFile held(qtPath(folder / "quiet.lock"));
        QVERIFY(held.tryLock(0));
        SingleInstance quiet(qtPath(folder.path()), QStringLiteral("quiet"));
        QCOMPARE(quiet.claim({}, std::chrono::milliseconds(300)), SingleInstance::Claim::noAnswer);
        QVERIFY(!quiet.errorText().isEmpty());

        // Tests run as root: a folder path whose parent is a file has no room for the lock.
        folder.write("file", std::string_view("x"));
        SingleInstance roomless(qtPath(folder / "file"), QStringLiteral("app"));
        QCOMPARE(roomless.claim({}, std::chrono::seconds(5)), SingleInstance::Claim::unguarded);
        QVERIFY(!roomless.errorText().isEmpty());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::SingleInstanceTest)
#include "single_instance_test.moc"
