#include "app/platform/quit_on_signals.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace veltoria {

namespace {

/// Generous: a sanitized build starts slowly on a busy machine.
constexpr int patience = 60000;

} // namespace

// Each case runs in a process of its own (tests/app/platform/signalled_run.cpp): a signal that is
// not caught ends the process that gets it.
class QuitOnSignalsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("settings.ini")); }

    /// Starts the run with the default action for the three signals, or with those in `ignored`
    /// ignored, whatever this test inherited.
    void start(QProcess& run, const QString& when, const QList<int>& signalNumbers,
               const QList<int>& ignored = {}) {
        QFile::remove(file());
        QStringList arguments{file(), when};
        for (const int number : signalNumbers) {
            arguments << QString::number(number);
        }
        unsigned ignoredSet = 0;
        for (const int number : ignored) {
            ignoredSet |= 1U << number;
        }
        run.setChildProcessModifier([ignoredSet] {
            for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
                std::signal(number, (ignoredSet & (1U << number)) != 0 ? SIG_IGN : SIG_DFL);
            }
        });
        run.start(QStringLiteral(VELTORIA_SIGNALLED_RUN), arguments);
        QVERIFY(run.waitForStarted(patience));
    }
    QByteArray onDisk() const {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private slots:
    void aSignalQuitsTheEventLoopAndTheSettingsReachTheFile_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QList<int>>("signalNumbers");
        QTest::newRow("SIGTERM") << QStringLiteral("loop") << QList<int>{SIGTERM};
        QTest::newRow("SIGINT") << QStringLiteral("loop") << QList<int>{SIGINT};
        QTest::newRow("SIGHUP") << QStringLiteral("loop") << QList<int>{SIGHUP};
        QTest::newRow("SIGTERM before the event loop runs")
            << QStringLiteral("start") << QList<int>{SIGTERM};
        // A repeat must not cut short the quit that the first one asked for.
        QTest::newRow("SIGTERM then SIGHUP, as when the session ends")
            << QStringLiteral("loop") << QList<int>{SIGTERM, SIGHUP};
        QTest::newRow("SIGHUP twice, from the shell and the closed terminal")
            << QStringLiteral("loop") << QList<int>{SIGHUP, SIGHUP};
    }
    // A setting changed just before the session ended used to be lost with the process, which
    // the signal ended before the setting's delayed sync.
    void aSignalQuitsTheEventLoopAndTheSettingsReachTheFile() {
        QFETCH(QString, when);
        QFETCH(QList<int>, signalNumbers);
        QProcess run;
        start(run, when, signalNumbers);
        QVERIFY(run.waitForFinished(patience));
        QVERIFY2(run.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("ended by signal %1").arg(run.exitCode())));
        QCOMPARE(run.exitCode(), 0);
        // Ended by the event loop's quit, which is where the application saves its state.
        QCOMPARE(run.readAllStandardOutput(), QByteArray("quitting\n"));
        QVERIFY2(onDisk().contains("sensorsPage=charts\n"), onDisk().constData());
    }

    // Catching them all made a program started with nohup quit when its terminal closed.
    void aSignalIgnoredByWhoeverStartedTheProgramStaysIgnored() {
        QProcess run;
        // As nohup and a script's background job leave them.
        start(run, QStringLiteral("report"), {SIGHUP, SIGINT, SIGTERM}, {SIGHUP, SIGINT});
        QVERIFY(run.waitForFinished(patience));
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(run.readAllStandardOutput()),
                 QStringLiteral("%1 ignored\n%2 ignored\n%3 caught\n")
                     .arg(SIGHUP)
                     .arg(SIGINT)
                     .arg(SIGTERM));
    }

    void aSecondCtrlCEndsAQuitThatIsStuck() {
        QProcess run;
        start(run, QStringLiteral("stuck"), {SIGINT});
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += run.readAllStandardOutput()).contains("quitting\n") ||
                                     run.state() == QProcess::NotRunning,
                                 patience);
        QCOMPARE(out, QByteArray("quitting\n"));
        QCOMPARE(run.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(run.processId()), SIGINT);
        QVERIFY(run.waitForFinished(patience));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        QCOMPARE(run.exitCode(), SIGINT);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::QuitOnSignalsTest)
#include "quit_on_signals_test.moc"
